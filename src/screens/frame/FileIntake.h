// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace kv {

// The routines behind a file-list screen's intake, copy and drag-out, kept free of widgets so that every
// screen shares them and tests can call them directly.
namespace intake {

// The local file paths among URLs, in order; anything that is not a local file (a web address, say) cannot
// be an input and is left out. Names that are not UTF-8 keep their bytes (PathBytes.h).
QStringList localPaths(const QList<QUrl>& urls);

// The paths of regular files and folders; FIFOs, sockets, devices and missing paths are left out (a FIFO would
// block whoever opens it). Order is kept.
QStringList onlyFilesAndFolders(const QStringList& paths);

// The paths whose file's content type is one of `contentTypes` (an empty list takes every existing file).
// Only regular files and folders count; a path whose type cannot be read (nothing there) is dropped without a
// message. Order is kept.
QStringList filterSupported(const QStringList& paths, const QStringList& contentTypes);

// The paths that are not the output of a listed entry, compared as cleaned absolute paths. Inputs are not
// compared: the same input can be listed twice.
QStringList removeOutputPaths(const QStringList& paths, const QList<FileItem>& files);

// File-dialog name filters for the content types: one line that takes them all ("Images (*.png *.jpg ...)")
// and one per type. Empty for an empty list (every file).
QStringList nameFilters(const QStringList& contentTypes, const QString& allLabel);
// The file-name patterns of one content type ("*.jpg", "*.jpeg", ...); empty for a type this system does not
// name files by.
QStringList namePatterns(const QString& contentType);

// The URLs a clipboard offers as files: its URL list, else the list in the form GNOME file managers write
// ("x-special/gnome-copied-files": a verb line, then one URL per line).
QList<QUrl> clipboardUrls(const QMimeData* data);

// Clipboard contents for one file, offered as a copy: the file URL, the GNOME file-manager form with the
// "copy" verb (never "cut", so pasting never moves the file), and the path as text.
QMimeData* fileCopyData(const QString& path);
// Drag contents for one file: its URL and its path as text.
QMimeData* fileDragData(const QString& path);

// The file a copy puts on the clipboard: the entry's output when it exists on disk, else its input when that
// exists, else nothing.
std::optional<QString> copySource(const FileItem& item);
// The file a drag carries: the entry's output when it exists on disk; never the input.
std::optional<QString> dragSource(const FileItem& item);

inline const char* gnomeCopiedFilesType = "x-special/gnome-copied-files";

} // namespace intake
} // namespace kv
