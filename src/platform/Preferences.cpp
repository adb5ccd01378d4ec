// SPDX-License-Identifier: MIT
#include "platform/Preferences.h"

#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace kv {
namespace {

// The INI backend hands every scalar back as text; these parse it strictly.
std::optional<bool> parseBool(const QVariant& v) {
    // Accepts a real bool, or only the exact lower-case texts "true" and "false". "1", "True" or
    // "yes" read as absent.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString();
    if (s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<double> parseDouble(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A Double is not accepted, and text such as "3.5" fails toLongLong, so a fractional value reads
// as absent rather than truncated.
std::optional<std::int64_t> parseInt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        if (ok)
            return n;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

SettingsPreferences::SettingsPreferences()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("Kestrovane"), QStringLiteral("Kestrovane"))) {}

SettingsPreferences::SettingsPreferences(const QString& iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

SettingsPreferences::~SettingsPreferences() = default;

std::optional<bool> SettingsPreferences::boolValue(const QString& key) const {
    // A missing key gives nullopt without reading the value. The same holds for the other getters
    // here.
    return m_settings->contains(key) ? parseBool(m_settings->value(key)) : std::nullopt;
}

std::optional<double> SettingsPreferences::doubleValue(const QString& key) const {
    return m_settings->contains(key) ? parseDouble(m_settings->value(key)) : std::nullopt;
}

std::optional<std::int64_t> SettingsPreferences::intValue(const QString& key) const {
    return m_settings->contains(key) ? parseInt(m_settings->value(key)) : std::nullopt;
}

// No parsing is done here: only a value whose type is already QString is returned.
std::optional<QString> SettingsPreferences::stringValue(const QString& key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> SettingsPreferences::bytesValue(const QString& key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

void SettingsPreferences::setBool(const QString& key, bool value) { m_settings->setValue(key, value); }
void SettingsPreferences::setDouble(const QString& key, double value) { m_settings->setValue(key, value); }
void SettingsPreferences::setInt(const QString& key, std::int64_t value) {
    // Stored as qlonglong, so a 64-bit value keeps its full range; parseInt accepts LongLong back.
    m_settings->setValue(key, QVariant::fromValue<qlonglong>(value));
}
void SettingsPreferences::setString(const QString& key, const QString& value) { m_settings->setValue(key, value); }
void SettingsPreferences::setBytes(const QString& key, const QByteArray& value) { m_settings->setValue(key, value); }
bool SettingsPreferences::contains(const QString& key) const { return m_settings->contains(key); }
void SettingsPreferences::remove(const QString& key) { m_settings->remove(key); }
void SettingsPreferences::sync() { m_settings->sync(); }

// Builds a throwaway QSettings with the same names as the default constructor, so the answer never
// depends on an instance. An instance made from an INI path keeps its lists beside that file
// instead, as listJournal shows.
QString SettingsPreferences::storeFolder() {
    return QFileInfo(QSettings(QStringLiteral("Kestrovane"), QStringLiteral("Kestrovane")).fileName()).absolutePath();
}

std::unique_ptr<ListJournal> SettingsPreferences::listJournal(const QString& key) {
    // The key goes into the file name as it is. With the settings file in folder F, the key
    // "recent" opens "F/lists/recent.journal".
    const QString folder = QFileInfo(m_settings->fileName()).absolutePath() + QStringLiteral("/lists");
    return openFileJournal(folder + QLatin1Char('/') + key + QStringLiteral(".journal"));
}

// Unlike SettingsPreferences, no text is parsed: the stored type must be Bool exactly.
std::optional<bool> MemoryPreferences::boolValue(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<double> MemoryPreferences::doubleValue(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // Double, Int and LongLong convert; any other type, Float included, reads as absent.
    switch (it->typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return it->toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> MemoryPreferences::intValue(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (it->typeId() == QMetaType::Int || it->typeId() == QMetaType::LongLong)
        return it->toLongLong();
    return std::nullopt;
}

std::optional<QString> MemoryPreferences::stringValue(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<QByteArray> MemoryPreferences::bytesValue(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return it->toByteArray();
}

std::shared_ptr<MemoryJournalBytes> MemoryPreferences::journal(const QString& key) const {
    // operator[] on the mutable hash creates a store on first request, even from const readers.
    // The shared store is the same object that every journal opened by listJournal works on, so
    // bytes planted here are what those journals see.
    std::shared_ptr<MemoryJournalBytes>& stored = m_journals[key];
    if (!stored)
        stored = std::make_shared<MemoryJournalBytes>();
    return stored;
}

std::unique_ptr<ListJournal> MemoryPreferences::listJournal(const QString& key) { return openMemoryJournal(journal(key)); }

// journal() always yields a store, so this never returns nullopt; a key never used gives an empty
// array.
std::optional<QByteArray> MemoryPreferences::journalBytes(const QString& key) const { return journal(key)->bytes; }

void MemoryPreferences::setJournalBytes(const QString& key, const QByteArray& bytes) {
    const std::shared_ptr<MemoryJournalBytes> stored = journal(key);
    stored->bytes = bytes;
    // The version rises on every plant, even one with identical bytes.
    ++stored->version;
}

// A new store is created for an unknown key, so its count starts wherever MemoryJournalBytes
// initialises it.
qint64 MemoryPreferences::journalBytesWritten(const QString& key) const { return journal(key)->bytesWritten; }

QList<QByteArray> MemoryPreferences::journalSetAside(const QString& key) const { return journal(key)->setAside; }

} // namespace kv
