// SPDX-License-Identifier: MIT
#pragma once

#include "engine/compression/CompressionService.h"
#include "platform/Preferences.h"
#include "screens/frame/ScreenDialogs.h"
#include "widgets/FileRevealer.h"
#include "widgets/ScreenContext.h"
#include "workflows/ModelRegistry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace kv::test {

// A compression service that holds every call until the test opens it, then writes a small output next to
// the input's name in `outputFolder` (or fails when told to).
class GatedCompressionService : public CompressionService {
public:
    explicit GatedCompressionService(QString outputFolder) : m_outputFolder(std::move(outputFolder)) {}

    ProcessingResult compress(const QString& path, const CompressionSettings& settings) const override;

    void open();
    bool waitForCalls(qsizetype count) const;

    bool fail = false;
    QByteArray outputBytes = "smaller";

private:
    QString m_outputFolder;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable qsizetype m_calls = 0;
    bool m_open = false;
};

// Answers the screen's dialogs as the test says, and remembers what was asked.
class ScriptedDialogs : public ScreenDialogs {
public:
    void chooseFiles(QWidget*, const QString&, const QStringList& nameFilters, FilesChosen chosen) override {
        lastNameFilters = nameFilters;
        ++fileRequests;
        chosen(filesToChoose);
    }
    void chooseFolder(QWidget*, const QString& title, const QString& acceptLabel, FolderChosen chosen) override {
        lastFolderTitle = title;
        lastFolderAccept = acceptLabel;
        ++folderRequests;
        chosen(folderToChoose);
    }
    void chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                          const QString& startFolder, FolderChosen chosen) override {
        lastStartFolder = startFolder;
        chooseFolder(parent, title, acceptLabel, std::move(chosen));
    }
    QWidget* confirm(QWidget*, const Confirmation& confirmation, Answered answered) override {
        lastConfirmation = confirmation;
        ++confirmations;
        answered(confirmAnswer);
        return nullptr;
    }

    QStringList filesToChoose;
    std::optional<QString> folderToChoose;
    bool confirmAnswer = false;

    QStringList lastNameFilters;
    QString lastFolderTitle;
    QString lastFolderAccept;
    QString lastStartFolder;
    Confirmation lastConfirmation;
    int fileRequests = 0;
    int folderRequests = 0;
    int confirmations = 0;
};

class RecordingRevealer : public FileRevealer {
public:
    bool reveal(const QString& path) override {
        revealed.append(path);
        return true;
    }
    QStringList revealed;
};

// A registry, preferences and desktop services for one or more screens.
struct ScreenWorld {
    explicit ScreenWorld(std::shared_ptr<const CompressionService> service, Preferences* preferences = nullptr);

    Preferences& preferences;
    MemoryPreferences ownPreferences;
    ModelRegistry models;
    RecordingRevealer revealer;
    ScriptedDialogs dialogs;
    ScreenContext context;
};

// A real image file written by Qt's own writers ("PNG", "JPEG").
QString writeImage(const QString& path, const char* format, QSize size = {48, 32}, QColor colour = QColor(200, 60, 40));

} // namespace kv::test
