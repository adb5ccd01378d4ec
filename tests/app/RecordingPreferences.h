// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Preferences.h"

#include <QStringList>

namespace kv::test {

// In-memory preferences that also list every key written, in order.
class RecordingPreferences final : public Preferences {
public:
    // Every read and write is forwarded to this store. Tests seed state through it directly, so
    // setup writes never show up in writes.
    MemoryPreferences store;
    // Keys in call order, one entry per setter or remove call, with repeats kept; reads never add
    // to it.
    QStringList writes;

    // Reads pass straight through and are not recorded.
    std::optional<bool> boolValue(const QString& key) const override { return store.boolValue(key); }
    std::optional<double> doubleValue(const QString& key) const override { return store.doubleValue(key); }
    std::optional<std::int64_t> intValue(const QString& key) const override { return store.intValue(key); }
    std::optional<QString> stringValue(const QString& key) const override { return store.stringValue(key); }
    std::optional<QByteArray> bytesValue(const QString& key) const override { return store.bytesValue(key); }

    // The key is recorded before the store changes.
    void setBool(const QString& key, bool value) override { writes << key; store.setBool(key, value); }
    void setDouble(const QString& key, double value) override { writes << key; store.setDouble(key, value); }
    void setInt(const QString& key, std::int64_t value) override { writes << key; store.setInt(key, value); }
    void setString(const QString& key, const QString& value) override { writes << key; store.setString(key, value); }
    void setBytes(const QString& key, const QByteArray& value) override { writes << key; store.setBytes(key, value); }

    bool contains(const QString& key) const override { return store.contains(key); }
    // A removal is recorded like a write.
    void remove(const QString& key) override { writes << key; store.remove(key); }
    // Fetching a journal is not recorded, and the journal comes from store, so nothing written
    // through it passes the setters above.
    std::unique_ptr<ListJournal> listJournal(const QString& key) override { return store.listJournal(key); }
};

} // namespace kv::test
