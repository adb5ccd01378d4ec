// SPDX-License-Identifier: MIT
// Every stored setting that holds a bounded number, read by its tool's model: a number beyond its bound (the
// store edited by hand, or left by another version) comes back at that bound, so the tool opens working; one
// within its bounds comes back as it was; one not above zero leaves the default.
#include "app/WorkflowModels.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/JobPool.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Read = std::function<QString(kv::ModelRegistry&)>;

// Builds a reader that takes Model from the registry, calls the numeric getter through the member
// pointer and turns the result into text, so numbers of any type compare as strings; a double
// 100.0 becomes "100" under QString::number.
template <typename Model, typename Value> Read number(Value (Model::*get)() const) {
    return [get](kv::ModelRegistry& models) { return QString::number((models.model<Model>()->*get)()); };
}

// Readers for settings a model keeps as text, returned as they are, so a value that is no number,
// such as "wide", can be checked as stored.
template <typename Model> Read text(const QString& (Model::*get)() const) {
    return [get](kv::ModelRegistry& models) { return (models.model<Model>()->*get)(); };
}

TEST(StoredNumbers, EveryBoundedSettingReadsWithinItsBounds) {
    using Dummy = kv::DummyFileViewModel;
    using Rename = kv::BatchRenameViewModel;
    const Read compressQuality = number(&kv::ImageCompressViewModel::compressionQuality);
    const Read converterQuality = number(&kv::ImageConverterViewModel::quality);
    const Read resizeQuality = number(&kv::ImageResizeViewModel::quality);
    const Read startNumber = number(&Rename::startNumber);
    const Read padding = number(&Rename::padding);
    const Read files = number(&Dummy::numberOfFiles);
    const Read width = text(&Dummy::imageWidth);
    const Read height = text(&Dummy::imageHeight);
    const Read size = text(&Dummy::fileSize);
    const Read rows = text(&Dummy::numberOfRows);
    // Each case stores one raw value under one key and reads that one setting back as text. For
    // example, compress quality 250.0 reads as "100", 64.0 stays "64", and -1.0 leaves the default
    // "80". The dummy sizes are text, so "20000" comes back as "10000".
    const struct {
        QString key;
        QVariant stored;
        Read read;
        QString expected;
    } cases[] = {
        {QString::fromLatin1(kv::ImageCompressViewModel::compressionQualityKey), 250.0, compressQuality, "100"},
        {QString::fromLatin1(kv::ImageCompressViewModel::compressionQualityKey), 64.0, compressQuality, "64"},
        {QString::fromLatin1(kv::ImageCompressViewModel::compressionQualityKey), -1.0, compressQuality, "80"},
        {QString::fromLatin1(kv::ImageConverterViewModel::qualityKey), 100.5, converterQuality, "100"},
        {QString::fromLatin1(kv::ImageConverterViewModel::qualityKey), 0.0, converterQuality, "90"},
        {QString::fromLatin1(kv::ImageResizeViewModel::qualityKey), 1000.0, resizeQuality, "100"},
        {Rename::renameStartNumberKey, qlonglong(10000), startNumber, "9999"},
        {Rename::renameStartNumberKey, qlonglong(9999), startNumber, "9999"},
        {Rename::renameStartNumberKey, qlonglong(0), startNumber, "1"},
        {Rename::renamePaddingKey, qlonglong(25), padding, "10"},
        {Rename::renamePaddingKey, qlonglong(10), padding, "10"},
        {Rename::renamePaddingKey, qlonglong(7), padding, "7"},
        {Rename::renamePaddingKey, qlonglong(-2), padding, "3"},
        {Dummy::numberOfFilesKey, qlonglong(50000), files, "9999"},
        {Dummy::numberOfFilesKey, qlonglong(12), files, "12"},
        {Dummy::imageWidthKey, QStringLiteral("20000"), width, "10000"},
        {Dummy::imageWidthKey, QStringLiteral("640"), width, "640"},
        {Dummy::imageWidthKey, QStringLiteral("wide"), width, "wide"}, // no number: as it stands
        {Dummy::imageHeightKey, QStringLiteral("10001"), height, "10000"},
        {Dummy::fileSizeKey, QStringLiteral("5000"), size, "1000"},
        {Dummy::numberOfRowsKey, QStringLiteral("2000000"), rows, "1000000"},
        {Dummy::numberOfRowsKey, QStringLiteral("0"), rows, "0"}, // not beyond the top: Generate says why
    };
    // The trace names the key and stored value, so a failing row in the table can be told apart
    // from the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.stored.toString().toStdString());
        // A fresh store for each case, so no value from an earlier row reaches this one.
        kv::MemoryPreferences preferences;
        // setRaw puts the value in with the type the case gives it (double, qlonglong or string),
        // so the models read it in that type and not through a typed setter.
        preferences.setRaw(c.key, c.stored);
        {
            // The registry lives in its own scope, so its models are destroyed before the pool is
            // waited on below.
            kv::ModelRegistry models;
            kv::registerWorkflowModels(models, preferences);
            EXPECT_EQ(c.read(models), c.expected);
        }
        // Waiting for the shared job pool and then handling posted events keeps anything begun
        // while these models lived from running into the next case.
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace
