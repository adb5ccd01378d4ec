// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ListJournal.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace kv {

// The user's preferences store: typed values under the system's fixed keys. A value stored with another
// type than the one read (a text where a number is read, say) reads as absent, so callers fall back to
// their default.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<bool> boolValue(const QString& key) const = 0;
    virtual std::optional<double> doubleValue(const QString& key) const = 0;
    virtual std::optional<std::int64_t> intValue(const QString& key) const = 0;
    virtual std::optional<QString> stringValue(const QString& key) const = 0;
    virtual std::optional<QByteArray> bytesValue(const QString& key) const = 0;

    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void setInt(const QString& key, std::int64_t value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBytes(const QString& key, const QByteArray& value) = 0;

    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
    // Writes pending changes to disk now rather than at the store's own moment; a store in memory has none.
    virtual void sync() {}

    // The store of the file list known by `key`, kept apart from the values above: saving a change to a long
    // list then writes the change, not the list, and changing a setting never writes a list again. Each call
    // gives a writer of its own. (Earlier versions kept each list as one value under the same key.)
    virtual std::unique_ptr<ListJournal> listJournal(const QString& key) = 0;

    // Who tells the person about a stored list that could not be read, was kept aside or cannot be changed
    // (the application shows it in its window). Without one the message is only printed.
    using ListNotice = std::function<void(const QString& key, const QString& message)>;
    void setListNotice(ListNotice notice) { m_listNotice = std::move(notice); }
    void tellAboutList(const QString& key, const QString& message) const {
        if (m_listNotice)
            m_listNotice(key, message);
    }

private:
    ListNotice m_listNotice;
};

// Backed by QSettings (organisation and application "Kestrovane", native format). The native format on
// Linux keeps no types, so reads parse the stored text strictly for the type asked for.
class SettingsPreferences final : public Preferences {
public:
    SettingsPreferences();
    // For tests: a settings file of its own.
    explicit SettingsPreferences(const QString& iniFilePath);
    ~SettingsPreferences() override;

    std::optional<bool> boolValue(const QString& key) const override;
    std::optional<double> doubleValue(const QString& key) const override;
    std::optional<std::int64_t> intValue(const QString& key) const override;
    std::optional<QString> stringValue(const QString& key) const override;
    std::optional<QByteArray> bytesValue(const QString& key) const override;

    void setBool(const QString& key, bool value) override;
    void setDouble(const QString& key, double value) override;
    void setInt(const QString& key, std::int64_t value) override;
    void setString(const QString& key, const QString& value) override;
    void setBytes(const QString& key, const QByteArray& value) override;

    bool contains(const QString& key) const override;
    void remove(const QString& key) override;

    void sync() override;

    // In a "lists" folder beside the settings file, one file per list.
    std::unique_ptr<ListJournal> listJournal(const QString& key) override;

    // The folder of the application's settings file, where its lists are kept too.
    static QString storeFolder();

private:
    std::unique_ptr<QSettings> m_settings;
};

// In memory, keeping each value's exact type; for tests.
class MemoryPreferences final : public Preferences {
public:
    std::optional<bool> boolValue(const QString& key) const override;
    std::optional<double> doubleValue(const QString& key) const override;
    std::optional<std::int64_t> intValue(const QString& key) const override;
    std::optional<QString> stringValue(const QString& key) const override;
    std::optional<QByteArray> bytesValue(const QString& key) const override;

    void setBool(const QString& key, bool value) override { m_values.insert(key, value); }
    void setDouble(const QString& key, double value) override { m_values.insert(key, value); }
    void setInt(const QString& key, std::int64_t value) override {
        m_values.insert(key, QVariant::fromValue<qlonglong>(value));
    }
    void setString(const QString& key, const QString& value) override { m_values.insert(key, value); }
    void setBytes(const QString& key, const QByteArray& value) override { m_values.insert(key, value); }

    bool contains(const QString& key) const override { return m_values.contains(key); }
    void remove(const QString& key) override { m_values.remove(key); }

    // Raw access for tests that plant odd values.
    void setRaw(const QString& key, const QVariant& value) { m_values.insert(key, value); }

    std::unique_ptr<ListJournal> listJournal(const QString& key) override;
    // What the list's store holds (nothing when nothing), for tests that look at or plant its bytes.
    std::optional<QByteArray> journalBytes(const QString& key) const;
    void setJournalBytes(const QString& key, const QByteArray& bytes);
    // Every byte written to the list's store so far.
    qint64 journalBytesWritten(const QString& key) const;
    // What was moved out of the list's way because it could not be read, in order.
    QList<QByteArray> journalSetAside(const QString& key) const;

private:
    std::shared_ptr<MemoryJournalBytes> journal(const QString& key) const;

    QHash<QString, QVariant> m_values;
    mutable QHash<QString, std::shared_ptr<MemoryJournalBytes>> m_journals;
};

} // namespace kv
