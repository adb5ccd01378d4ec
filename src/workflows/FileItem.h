// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace kv {

// Where a list entry stands. A failed entry carries the message shown to the user.
class ProcessingStatus {
public:
    enum class Kind { Pending, Processing, Completed, Failed };

    static ProcessingStatus pending() { return ProcessingStatus(Kind::Pending); }
    static ProcessingStatus processing() { return ProcessingStatus(Kind::Processing); }
    static ProcessingStatus completed() { return ProcessingStatus(Kind::Completed); }
    static ProcessingStatus failed(QString message) { return ProcessingStatus(Kind::Failed, std::move(message)); }

    Kind kind() const { return m_kind; }
    // The failure message; empty for the other kinds.
    const QString& errorMessage() const { return m_error; }

    // Same kind and, for failed, the same message under Unicode canonical equivalence.
    bool operator==(const ProcessingStatus& other) const;

private:
    explicit ProcessingStatus(Kind kind, QString error = {}) : m_kind(kind), m_error(std::move(error)) {}
    Kind m_kind;
    QString m_error;
};

// One entry of a tool's file list; a plain value. Entries are told apart by id alone.
struct FileItem {
    QUuid id = QUuid::createUuid();
    QString name;
    QString path;
    QString sourceURLPath;
    std::int64_t size = 0;
    ProcessingStatus status = ProcessingStatus::pending();
    std::optional<std::int64_t> outputSize;
    std::optional<QString> outputPath;
    std::optional<QString> originalFormat; // converter only
    std::optional<QString> targetFormat;   // converter only

    // The output the entry stands for now: its output path while it is completed, none while it waits, runs
    // again or has failed (an earlier output is not this run's result).
    std::optional<QString> currentOutput() const {
        return status.kind() == ProcessingStatus::Kind::Completed ? outputPath : std::nullopt;
    }

    // An entry for a file the image tools take in: name, path and source path from the file, its current
    // size, pending.
    static FileItem forFile(const QString& absolutePath, std::int64_t size);
};

// The stored form of a file list: a compact JSON array of entry objects.
QByteArray encodeFileList(const QList<FileItem>& items);
// One entry's object in that form, and a list's form from its entries' objects: a long list that changes one
// entry at a time is stored again without encoding every entry anew.
QByteArray encodeFileItem(const FileItem& item);
QByteArray joinEncodedItems(const QList<QByteArray>& encodedItems);
// Reads a whole stored list, strictly; nothing when any part of it is unreadable.
std::optional<QList<FileItem>> decodeFileList(const QByteArray& json);
// Reads one entry's object, as strictly.
std::optional<FileItem> decodeFileItem(const QByteArray& json);

} // namespace kv
