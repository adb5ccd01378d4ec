// SPDX-License-Identifier: MIT
#include "rename/BatchRenameViewModel.h"

#include "platform/ContentTypes.h"
#include "platform/CrashRecord.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "platform/Quitting.h"
#include "platform/StoredNumbers.h"
#include "rename/NativePath.h"
#include "rename/NotedRenames.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace kv {

using log::Marker;

// The tool's settings and where each is stored. Types: pattern and date format by raw text, the numbers as
// integers, keep-extension as a Boolean, the rest as texts.
const QString BatchRenameViewModel::renamePatternKey = QStringLiteral("rename_pattern");
const QString BatchRenameViewModel::renamePrefixKey = QStringLiteral("rename_prefix");
const QString BatchRenameViewModel::renameSuffixKey = QStringLiteral("rename_suffix");
const QString BatchRenameViewModel::renameStartNumberKey = QStringLiteral("rename_start_number");
const QString BatchRenameViewModel::renamePaddingKey = QStringLiteral("rename_padding");
const QString BatchRenameViewModel::renameCustomTextKey = QStringLiteral("rename_custom_text");
const QString BatchRenameViewModel::renameDateFormatKey = QStringLiteral("rename_date_format");
const QString BatchRenameViewModel::renameKeepExtensionKey = QStringLiteral("rename_keep_extension");
const QString BatchRenameViewModel::renameTemplateStringKey = QStringLiteral("rename_template_string");
// This key also names the stored file list: the constructor hands it to m_stored, so the list is
// read and written under the same preferences key as the settings above.
const QString BatchRenameViewModel::filesListKey = QStringLiteral("rename_files_list");

namespace {

// From this many entries on, new names are worked out on the job pool (about 5 ms of work on the main thread).
constexpr qsizetype kBackgroundPreviewEntries = 2000;

// The value of an earlier version's pattern that put the custom text first.
const QString kLegacyCustomTextPattern = QStringLiteral("custom_text");

// lstat does not follow a symbolic link, so a link whose target is gone still counts as an
// existing item here.
bool itemExists(const QString& path) {
    struct stat st {};
    return ::lstat(pathBytes(path).constData(), &st) == 0;
}

// The item a URL names, byte for byte, without a trailing slash ("/photos/" is the folder "photos").
QString localPath(const QUrl& url) {
    // Local file URLs go through pathOfUrl; any other URL falls back to its path component as it
    // stands.
    QString path = url.isLocalFile() ? pathOfUrl(url) : url.path();
    // The size check keeps the root: "/" stays "/", while "/photos//" loses both trailing slashes
    // and becomes "/photos".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// With no slash, lastIndexOf gives -1 and mid(0) returns the whole text: "/a/IMG_1.jpg" gives
// "IMG_1.jpg", "IMG_1.jpg" gives itself.
QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A stored value read as a Boolean whatever its type: numbers by zero, texts by their usual spellings.
bool booleanReading(const Preferences& preferences, const QString& key) {
    // The readings are tried in this order and the first type that reads decides; a key that reads
    // as none of them counts as false.
    if (const auto value = preferences.boolValue(key))
        return *value;
    if (const auto value = preferences.intValue(key))
        return *value != 0;
    if (const auto value = preferences.doubleValue(key))
        return *value != 0.0;
    if (const auto value = preferences.stringValue(key)) {
        // Trimmed and lowered first, so " YES " and "True" read as true; any other spelling, "on"
        // included, reads as false.
        const QString text = value->trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1");
    }
    return false;
}

// Writes a published value, announcing it only when it really changed.
template <typename T>
void assign(BatchRenameViewModel* model, T& member, const T& value, void (BatchRenameViewModel::*changed)()) {
    // Only the member and the signal are skipped on equal values; the setters that call this still
    // refresh the preview and write the preference every time.
    if (member == value)
        return;
    member = value;
    Q_EMIT(model->*changed)();
}

// Carries a move's result from the job pool back to the model's thread: exceptions thrown during
// the move are turned into the error text here, so nothing is thrown across threads.
struct MoveOutcome {
    QString location; // where the file now lives; empty on failure
    QString error;
};

} // namespace

// One Rename All: the snapshot it walks, where it stands, and the future its callers wait on.
struct BatchRenameViewModel::RenameRun {
    // Finished once when the run ends; every renameAll call made during the run gets a future of
    // this one promise.
    QPromise<void> promise;
    // A copy of the list taken at the start of each pass, so entries added or removed meanwhile do
    // not shift the positions being walked.
    QList<FileItem> snapshot;
    // Position in snapshot of the next entry to look at; batch progress is next divided by the
    // snapshot's size.
    qsizetype next = 0;
    // True while one entry's move is on the job pool; preview and metadata completions check it so
    // they do not start a second entry beside it.
    bool entryInFlight = false;
    // Set by a renameAll call during a run; several such calls still make just one more pass.
    bool anotherPass = false;
};

// The settings are loaded before the list is restored, so restoreFiles already sees the stored
// pattern and can start a metadata load for Template.
BatchRenameViewModel::BatchRenameViewModel(Preferences& preferences,
                                           std::shared_ptr<const BatchRenameService> service, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_service(std::move(service)),
      m_stored(preferences, filesListKey) {
    // With no service given, a default one is made, so m_service is never null after construction.
    if (!m_service)
        m_service = std::make_shared<BatchRenameService>();
    loadSettings();
    restoreFiles();
}

BatchRenameViewModel::~BatchRenameViewModel() {
    // Finishing the promise releases anyone waiting on a Rename All that this model will no longer
    // carry on.
    if (m_run) {
        m_run->promise.finish();
        m_run.reset();
    }
}

// ---- Settings ---------------------------------------------------------------------------------------------------

void BatchRenameViewModel::setPattern(RenamePattern pattern) {
    // Unlike the other setters, the pattern is stored before the preview is refreshed, because
    // switching to Template can return early into a metadata load.
    assign(this, m_settings.pattern, pattern, &BatchRenameViewModel::patternChanged);
    m_preferences.setString(renamePatternKey, rawValue(pattern));
    // Only entries without cached metadata are loaded; when every entry already has some, the list
    // is empty and startMetadataLoadOrPreview just refreshes the preview.
    if (pattern == RenamePattern::Template && !m_files.isEmpty()) {
        QList<FileItem> missing;
        for (const FileItem& item : std::as_const(m_files))
            if (!m_metadataCache.contains(item.id))
                missing.append(item);
        startMetadataLoadOrPreview(missing);
        return;
    }
    updatePreview();
}

void BatchRenameViewModel::setPrefix(const QString& prefix) {
    assign(this, m_settings.prefix, prefix, &BatchRenameViewModel::prefixChanged);
    updatePreview();
    m_preferences.setString(renamePrefixKey, prefix);
}

void BatchRenameViewModel::setSuffix(const QString& suffix) {
    assign(this, m_settings.suffix, suffix, &BatchRenameViewModel::suffixChanged);
    updatePreview();
    m_preferences.setString(renameSuffixKey, suffix);
}

void BatchRenameViewModel::setStartNumber(std::int64_t startNumber) {
    assign(this, m_settings.startNumber, startNumber, &BatchRenameViewModel::startNumberChanged);
    updatePreview();
    m_preferences.setInt(renameStartNumberKey, startNumber);
}

void BatchRenameViewModel::setPadding(std::int64_t padding) {
    assign(this, m_settings.padding, padding, &BatchRenameViewModel::paddingChanged);
    updatePreview();
    m_preferences.setInt(renamePaddingKey, padding);
}

// Says whether the start number and padding take part in the names: a Date name numbers only with
// custom text, and a template only when it literally contains "{index}".
bool BatchRenameViewModel::usesRunningNumber() const {
    switch (m_settings.pattern) {
    case RenamePattern::Sequence: return true;
    case RenamePattern::Date: return !m_settings.customText.isEmpty();
    case RenamePattern::OriginalName: return false;
    case RenamePattern::Template: return m_settings.templateString.contains(QLatin1String("{index}"));
    }
    return false;
}

BatchRenameViewModel::NumberProblems BatchRenameViewModel::numberProblems() const {
    NumberProblems problems;
    // Out-of-range numbers are reported only when used: a padding of 0 with the OriginalName
    // pattern gives no problems.
    if (!usesRunningNumber())
        return problems;
    if (m_settings.startNumber < minStartNumber || m_settings.startNumber > maxStartNumber)
        problems.startNumber = L(QT_TRID_NOOP("rename_invalid_start_number_hint"));
    if (m_settings.padding < minPadding || m_settings.padding > maxPadding)
        problems.padding = L(QT_TRID_NOOP("rename_invalid_padding_hint"));
    return problems;
}

void BatchRenameViewModel::setCustomText(const QString& customText) {
    assign(this, m_settings.customText, customText, &BatchRenameViewModel::customTextChanged);
    updatePreview();
    m_preferences.setString(renameCustomTextKey, customText);
}

void BatchRenameViewModel::setDateFormat(DateFormat dateFormat) {
    assign(this, m_settings.dateFormat, dateFormat, &BatchRenameViewModel::dateFormatChanged);
    updatePreview();
    m_preferences.setString(renameDateFormatKey, rawValue(dateFormat));
}

void BatchRenameViewModel::setKeepExtension(bool keepExtension) {
    assign(this, m_settings.keepExtension, keepExtension, &BatchRenameViewModel::keepExtensionChanged);
    updatePreview();
    m_preferences.setBool(renameKeepExtensionKey, keepExtension);
}

void BatchRenameViewModel::setTemplateString(const QString& templateString) {
    assign(this, m_settings.templateString, templateString, &BatchRenameViewModel::templateStringChanged);
    updatePreview();
    m_preferences.setString(renameTemplateStringKey, templateString);
}

// Each setting is applied only when its key is stored, so missing keys keep their defaults; the
// setters write each applied value back under the same key.
void BatchRenameViewModel::loadSettings() {
    if (const auto stored = m_preferences.stringValue(renamePatternKey)) {
        // When the legacy pattern is stored, the custom text becomes the prefix only if the prefix
        // is still empty at this point; a stored prefix read below then replaces it.
        if (*stored == kLegacyCustomTextPattern) {
            // Earlier versions had a pattern that put the custom text first; it lives on as the prefix.
            setPattern(RenamePattern::Sequence);
            const auto customText = m_preferences.stringValue(renameCustomTextKey);
            if (customText && !customText->isEmpty() && m_settings.prefix.isEmpty())
                setPrefix(*customText);
        } else if (const auto pattern = renamePatternFromRaw(*stored)) {
            setPattern(*pattern);
        }
    }
    if (const auto prefix = m_preferences.stringValue(renamePrefixKey))
        setPrefix(*prefix);
    if (const auto suffix = m_preferences.stringValue(renameSuffixKey))
        setSuffix(*suffix);
    // Within the steppers' ranges: a stored number beyond them would leave the tool without any new names.
    if (const auto start = stored::positiveWholeNumber(m_preferences, renameStartNumberKey, maxStartNumber))
        setStartNumber(*start);
    // Both numbers pass through stored::positiveWholeNumber with the stepper's maximum, so only
    // values it accepts within that bound reach the setters.
    if (const auto padding = stored::positiveWholeNumber(m_preferences, renamePaddingKey, maxPadding))
        setPadding(*padding);
    if (const auto customText = m_preferences.stringValue(renameCustomTextKey))
        setCustomText(*customText);
    if (const auto stored = m_preferences.stringValue(renameDateFormatKey))
        if (const auto format = dateFormatFromRaw(*stored))
            setDateFormat(*format);
    // Checked with contains so that an absent key keeps the default rather than being read as
    // false by booleanReading.
    if (m_preferences.contains(renameKeepExtensionKey))
        setKeepExtension(booleanReading(m_preferences, renameKeepExtensionKey));
    if (const auto templateString = m_preferences.stringValue(renameTemplateStringKey))
        setTemplateString(*templateString);
}

// ---- The list ---------------------------------------------------------------------------------------------------

void BatchRenameViewModel::setFiles(QList<FileItem> files) {
    // Replaces the whole list and rebuilds the id-to-row index; callers that keep metadata or
    // preview names must prune or refresh those themselves.
    m_files = std::move(files);
    m_rows.clear();
    m_rows.reserve(m_files.size());
    // Walking backwards makes the lowest row win for a repeated id: with one id at rows 0 and 3,
    // row 3 is inserted first and row 0 then overwrites it, so rowOf gives 0.
    for (qsizetype row = m_files.size() - 1; row >= 0; --row) // the first entry with an id wins
        m_rows.insert(m_files[row].id, row);
    m_stored.replaced(m_files);
    Q_EMIT filesChanged();
}

// Replaces one entry in place without touching m_rows, so the entry must keep its id; the caller
// must pass a valid row.
void BatchRenameViewModel::updateEntry(qsizetype row, const FileItem& entry) {
    m_files[row] = entry;
    m_stored.changed(row, entry);
    Q_EMIT fileUpdated(entry.id);
    Q_EMIT filesChanged();
}

// Answers -1 for an id that is not listed.
qsizetype BatchRenameViewModel::rowOf(const QUuid& id) const { return m_rows.value(id, -1); }

// Each URL becomes a Pending-state entry only when it has a non-empty path that lstat can read;
// others are logged and skipped.
void BatchRenameViewModel::addFiles(const QList<QUrl>& urls) {
    log::debug(Marker::Step, "addFiles", QStringLiteral("received %1 URL(s)").arg(urls.size()));
    QList<FileItem> added;
    for (const QUrl& url : urls) {
        const QString path = localPath(url);
        log::debug(Marker::Step, "addFiles", QStringLiteral("processing URL: ") + path);
        struct stat st {};
        if (path.isEmpty() || ::lstat(pathBytes(path).constData(), &st) != 0) {
            log::debug(Marker::Failure, "addFiles", QStringLiteral("cannot read attributes for: ") + path);
            continue;
        }
        // The size comes from lstat, so for a symbolic link it is the size of the link itself, not
        // of its target.
        const auto size = static_cast<std::int64_t>(st.st_size);
        const QString name = lastComponent(path);
        log::debug(Marker::Success, "addFiles", QStringLiteral("file size: %1 bytes for %2").arg(size).arg(name));
        FileItem item;
        item.name = name;
        item.path = path;
        item.sourceURLPath = path;
        item.size = size;
        added.append(item);
        log::debug(Marker::Success, "addFiles", QStringLiteral("appended FileItem for: ") + name);
    }
    if (!added.isEmpty())
        setFiles(m_files + added); // one change for the whole batch
    // The list is saved even when nothing was added.
    saveFiles();
    // With the Template pattern, the new entries' metadata is loaded first; the merge refreshes
    // the preview once it is in, so no preview is made here.
    if (m_settings.pattern == RenamePattern::Template && !added.isEmpty()) {
        loadMetadata(added);
        return;
    }
    updatePreview();
}

// Content type identifiers that count as images; built once on first use and shared by every call.
const QSet<QString>& BatchRenameViewModel::supportedImageTypes() {
    static const QSet<QString> types{
        QStringLiteral("public.jpeg"),       QStringLiteral("public.png"),           QStringLiteral("public.heic"),
        QStringLiteral("public.heif"),       QStringLiteral("org.webmproject.webp"), QStringLiteral("public.webp"),
        QStringLiteral("public.tiff"),       QStringLiteral("com.microsoft.bmp"),    QStringLiteral("public.bmp"),
        QStringLiteral("public.svg"),        QStringLiteral("public.svg-image"),     QStringLiteral("com.adobe.svg")};
    return types;
}

bool BatchRenameViewModel::isImageFile(const QUrl& url) {
    const QString path = localPath(url);
    const QString name = lastComponent(path);
    auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // The content type decides whenever one is found, even if the extension says otherwise; the
    // extension table below is used only when there is none.
    if (const auto type = contentTypeOfFile(path)) {
        // A camera's raw photo is no image the image tools read, but its capture data names it as well as any.
        const bool supported = supportedImageTypes().contains(*type) || isCameraRawType(*type);
        log::debug(Marker::Step, "isImageFile",
                   QStringLiteral("UTI %1, isSupported=%2 for %3").arg(*type, text(supported), name));
        return supported;
    }
    // No content type (nothing readable at the path): the extension decides.
    static const QSet<QString> extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                          QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                          QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp"),
                                          QStringLiteral("svg")};
    // The extension is lowered first: "IMG_1.JPG" gives "jpg" and is accepted, while
    // "photo.jpg.zip" gives "zip" and is not.
    const QString extension = BatchRenameService::splitFileName(name).second.toLower();
    const bool result = extensions.contains(extension);
    log::debug(Marker::Step, "isImageFile",
               QStringLiteral("fallback by extension (%1) = %2 for %3").arg(extension, text(result), name));
    return result;
}

// ---- Preview ----------------------------------------------------------------------------------------------------

BatchRenameViewModel::Preview BatchRenameViewModel::computePreview(const BatchRenameService& service,
                                                                   const QList<FileItem>& files,
                                                                   const RenameSettings& settings,
                                                                   const QHash<QUuid, ImageMetadata>& metadata) {
    // Static and given everything it reads, so it can run on the job pool without touching the
    // model's members.
    Preview preview;
    preview.names = service.generateNewNames(files, settings, metadata);
    // A renamed entry is never renamed again while listed: its new name is the one it got.
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].status.kind() == ProcessingStatus::Kind::Completed)
            preview.names[i] = files[i].name;
    // Duplicates are found after the completed entries' names are put back, so a new name that
    // equals an already renamed file's name is flagged too.
    preview.duplicates = BatchRenameService::findDuplicates(preview.names);
    preview.unusable = unusableAmong(files, preview.names);
    return preview;
}

// Keyed by the name rather than the entry, so two entries sharing an unusable name share one entry
// in the result; the loop stops at the shorter of the two lists.
QHash<QString, QString> BatchRenameViewModel::unusableAmong(const QList<FileItem>& files, const QStringList& names) {
    QHash<QString, QString> unusable;
    for (qsizetype i = 0; i < names.size() && i < files.size(); ++i) {
        if (files[i].status.kind() == ProcessingStatus::Kind::Completed)
            continue; // the name its file has
        if (QString problem = BatchRenameService::newNameProblem(names[i]); !problem.isEmpty())
            unusable.insert(names[i], std::move(problem));
    }
    return unusable;
}

void BatchRenameViewModel::applyPreview(Preview preview) {
    // Each of the three parts is compared and announced on its own, so listeners see only the
    // signals of what really changed.
    if (preview.names != m_previewNames) {
        m_previewNames = std::move(preview.names);
        Q_EMIT previewNamesChanged();
    }
    if (preview.duplicates != m_duplicateNames) {
        m_duplicateNames = std::move(preview.duplicates);
        Q_EMIT duplicateNamesChanged();
    }
    if (preview.unusable != m_unusableNames) {
        m_unusableNames = std::move(preview.unusable);
        Q_EMIT unusableNamesChanged();
    }
}

void BatchRenameViewModel::updatePreview() {
    // Every call bumps the request number, even the early returns below, so a background result
    // that finishes later sees it is out of date.
    ++m_previewRequest;
    // An empty Preview clears the names, duplicates and unusable names at once.
    if (numberProblems().any()) {
        // Names from a number the person has not finished choosing would show what Rename All will not do.
        applyPreview(Preview{});
        return;
    }
    // Short lists are worked out right here: 1999 entries go on the main thread, 2000 go to the
    // job pool. While a background run is going, even a short list waits for it.
    if (m_files.size() < kBackgroundPreviewEntries && !m_previewRunning) {
        applyPreview(computePreview(*m_service, m_files, m_settings, m_metadataCache));
        return;
    }
    // A long list is previewed on the job pool, so typing in a setting never waits for it. One computation
    // runs at a time; requests made meanwhile are served by one more run with the newest state.
    if (m_previewRunning)
        return;
    m_previewRunning = true;
    const quint64 request = m_previewRequest;
    std::shared_ptr<const BatchRenameService> service = m_service;
    // The lambda takes copies of the list, settings and metadata, and a shared pointer that keeps
    // the service alive however long the job runs.
    QtConcurrent::run(&jobPool(),
                      [service, files = m_files, settings = m_settings, metadata = m_metadataCache] {
                          return computePreview(*service, files, settings, metadata);
                      })
        .then(this, [this, request](Preview preview) {
            m_previewRunning = false;
            // A mismatch means a call came in during the run; one more updatePreview then computes
            // with the newest state.
            if (request != m_previewRequest) {
                updatePreview(); // the state changed meanwhile: this result is out of date
                return;
            }
            applyPreview(std::move(preview));
            Q_EMIT previewSettled();
            // A Rename All that stopped waiting for this preview continues, unless one of its
            // entries is still being moved.
            if (m_run && !m_run->entryInFlight)
                advanceRenameRun();
        });
}

// True only while a background computation runs; a short list's preview never leaves this pending.
bool BatchRenameViewModel::isPreviewPending() const { return m_previewRunning; }

void BatchRenameViewModel::refreshPreviewAt(qsizetype row) {
    // A rename changes only its own entry's inputs; the others' names stay as they are.
    if (m_previewRunning || m_previewNames.size() != m_files.size() || row < 0 || row >= m_files.size()) {
        updatePreview();
        return;
    }
    const FileItem& entry = m_files[row];
    QString name = entry.name;
    // A completed entry keeps its current name; any other entry's name is generated again from its
    // row, the settings and its cached metadata if any.
    if (entry.status.kind() != ProcessingStatus::Kind::Completed) {
        const auto found = m_metadataCache.constFind(entry.id);
        name = m_service->generateNewName(entry, row, m_settings,
                                          found == m_metadataCache.cend() ? nullptr : &found.value());
    }
    if (name == m_previewNames[row])
        return;
    // A long list's duplicate set is not recomputed here; the whole preview goes to the job pool
    // instead.
    if (m_files.size() >= kBackgroundPreviewEntries) {
        updatePreview(); // the duplicate set of a long list is worked out off the main thread
        return;
    }
    m_previewNames[row] = name;
    Q_EMIT previewNamesChanged();
    QSet<QString> duplicates = BatchRenameService::findDuplicates(m_previewNames);
    if (duplicates != m_duplicateNames) {
        m_duplicateNames = std::move(duplicates);
        Q_EMIT duplicateNamesChanged();
    }
    QHash<QString, QString> unusable = unusableAmong(m_files, m_previewNames);
    if (unusable != m_unusableNames) {
        m_unusableNames = std::move(unusable);
        Q_EMIT unusableNamesChanged();
    }
}

// Absent when the id is not listed or the preview has fewer names than its row, as after number
// problems emptied it.
std::optional<QString> BatchRenameViewModel::previewName(const QUuid& id) const {
    const qsizetype row = rowOf(id);
    if (row < 0 || row >= m_previewNames.size())
        return std::nullopt;
    return m_previewNames[row];
}

QString BatchRenameViewModel::newNameProblem(const QUuid& id) const {
    const std::optional<QString> name = previewName(id);
    // Empty both when the entry has no preview name and when its name has no problem.
    return name ? m_unusableNames.value(*name) : QString();
}

// ---- Metadata ---------------------------------------------------------------------------------------------------

void BatchRenameViewModel::startMetadataLoadOrPreview(const QList<FileItem>& entries) {
    // An empty list needs no loading, so the preview is refreshed at once instead.
    if (entries.isEmpty())
        updatePreview();
    else
        loadMetadata(entries);
}

QFuture<void> BatchRenameViewModel::loadMetadata(const QList<FileItem>& entries) {
    // Only the id and path go to the workers, so no FileItem is shared with the job pool.
    struct Job {
        QUuid id;
        QString path;
    };
    QList<Job> jobs;
    jobs.reserve(entries.size());
    for (const FileItem& entry : entries)
        jobs.append(Job{entry.id, entry.path});

    // The counter counts overlapping loads; only the first one announces that loading started.
    if (m_loadsInFlight++ == 0)
        Q_EMIT isLoadingMetadataChanged();

    std::shared_ptr<const BatchRenameService> service = m_service;
    QFuture<LoadResult> reading =
        QtConcurrent::mapped(&jobPool(), std::move(jobs), crashes::covered([service](const Job& job) -> LoadResult {
            try {
                return LoadResult{job.id, service->extractMetadata(job.path)};
            } catch (...) {
                return LoadResult{job.id, std::nullopt};
            }
        }));
    // The returned future finishes after the results have been merged on the model's thread.
    return reading.then(this, [this](QFuture<LoadResult> done) { mergeMetadata(done.results()); });
}

void BatchRenameViewModel::mergeMetadata(const QList<LoadResult>& results) {
    bool merged = false;
    for (const LoadResult& result : results) {
        // Entries that left the list meanwhile are never looked up again: keep no metadata for them.
        if (result.metadata && m_rows.contains(result.id)) {
            m_metadataCache.insert(result.id, *result.metadata);
            merged = true;
        }
    }
    if (merged)
        Q_EMIT metadataCacheChanged();
    // The preview is refreshed after every load, even when nothing was merged.
    updatePreview();
    // Only when the last overlapping load has merged is loading announced as over and a waiting
    // Rename All resumed.
    if (--m_loadsInFlight == 0) {
        Q_EMIT isLoadingMetadataChanged();
        if (m_run && !m_run->entryInFlight)
            advanceRenameRun();
    }
}

// ---- Renaming ---------------------------------------------------------------------------------------------------

QFuture<void> BatchRenameViewModel::renameFile(const FileItem& file) {
    // A quitting process moves no more files (the entry stays as it is stored), and numbers out of range make
    // no names to move to.
    if (quitting::started() || numberProblems().any())
        return QtFuture::makeReadyFuture();
    // No status is changed when the id is unknown: nothing is listed to mark.
    const qsizetype row = rowOf(file.id);
    if (row < 0) {
        log::debug(Marker::Failure, "renameFile", QStringLiteral("could not find index for file: ") + file.name);
        return QtFuture::makeReadyFuture();
    }
    // A row without a preview name is marked failed and saved without any move.
    if (row >= m_previewNames.size()) {
        FileItem entry = m_files[row];
        entry.status = ProcessingStatus::failed(L(QT_TRID_NOOP("error_rename_invalid_index")));
        updateEntry(row, entry);
        saveFiles();
        return QtFuture::makeReadyFuture();
    }

    log::debug(Marker::Step, "renameFile", QStringLiteral("start for: ") + file.name);
    // The entry is marked as processing and saved before the disk is looked at, so the stored list
    // shows it while the move runs.
    FileItem processing = m_files[row];
    processing.status = ProcessingStatus::processing();
    updateEntry(row, processing);
    saveFiles();

    const QString source = file.path;
    // A missing source marks the entry failed; lstat is used, so a dangling link still goes ahead
    // to the move.
    if (!itemExists(source)) {
        processing.status = ProcessingStatus::failed(L(QT_TRID_NOOP("error_rename_file_not_found")));
        updateEntry(row, processing);
        log::debug(Marker::Failure, "renameFile", QStringLiteral("file does not exist: ") + source);
        saveFiles();
        return QtFuture::makeReadyFuture();
    }

    const auto cached = m_metadataCache.constFind(file.id);
    // The new name is generated afresh from the current settings and metadata rather than read
    // from m_previewNames.
    const QString newName = m_service->generateNewName(file, row, m_settings,
                                                       cached == m_metadataCache.cend() ? nullptr : &cached.value());
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    // The target stays in the source's folder: "/a/b/IMG_1.jpg" with the new name "X.jpg" gives
    // "/a/b/X.jpg"; a source without a slash gives the bare name.
    const QString target = (slash < 0 ? QString() : source.left(slash + 1)) + newName;
    log::debug(Marker::Step, "renameFile", QStringLiteral("attempting to rename from: ") + source);
    log::debug(Marker::Step, "renameFile", QStringLiteral("to: ") + target);

    std::shared_ptr<const BatchRenameService> service = m_service;
    // Each move is noted in the stored list before it is made: killed right after it, the next start still
    // finds the entry, under the name its file got.
    return QtConcurrent::run(&jobPool(), crashes::covered(
                             [service, source, target, notes = m_stored.jobNotes(file.id, std::nullopt)]() -> MoveOutcome {
                                 try {
                                     return MoveOutcome{NotedRenames::rename(*service, notes, source, target), QString()};
                                 } catch (const Error& error) {
                                     return MoveOutcome{QString(), error.message()};
                                 } catch (const std::exception& error) {
                                     // Any other standard exception becomes an UnknownError whose
                                     // message carries the exception's text.
                                     return MoveOutcome{QString(), RenameError(RenameError::Case::UnknownError,
                                                                               QString::fromLocal8Bit(error.what()))
                                                                       .message()};
                                 }
                             }))
        .then(this, [this, file](const MoveOutcome& outcome) {
            // The row is looked up again, because the list may have changed while the file was
            // moving.
            const qsizetype at = rowOf(file.id);
            if (at < 0)
                return; // the entry left the list while its file was being moved
            if (!outcome.location.isEmpty()) {
                // The renamed entry starts from the entry as it was passed in, and markRenamed
                // gives it the location the file ended at.
                FileItem renamed = file;
                NotedRenames::markRenamed(renamed, outcome.location);
                updateEntry(at, renamed);
                log::debug(Marker::Success, "renameFile", QStringLiteral("successfully renamed to: ") + renamed.name);
                saveFiles();
                // Only this entry's preview is refreshed, as only its inputs changed.
                refreshPreviewAt(at);
            } else {
                // A failure keeps the listed entry as it stands and only changes its status to
                // failed with the error text.
                FileItem failed = m_files[at];
                failed.status = ProcessingStatus::failed(outcome.error);
                updateEntry(at, failed);
                log::debug(Marker::Failure, "renameFile",
                           QStringLiteral("failed for: %1, error: %2").arg(file.name, outcome.error));
                saveFiles();
            }
        });
}

QFuture<void> BatchRenameViewModel::renameAll() {
    // A call during a run joins it: it asks for one more pass and returns the same future.
    if (m_run) {
        m_run->anotherPass = true;
        return m_run->promise.future();
    }
    // An empty list or numbers out of range give a finished future and start no run.
    if (m_files.isEmpty() || numberProblems().any())
        return QtFuture::makeReadyFuture();
    m_run = std::make_unique<RenameRun>();
    m_run->promise.start();
    QFuture<void> future = m_run->promise.future();
    startRenamePass();
    return future;
}

// A pass whose list is empty ends the run at once, which also covers an extra pass after the list
// was cleared.
void BatchRenameViewModel::startRenamePass() {
    if (m_files.isEmpty()) {
        finishRenameRun();
        return;
    }
    setBatchProgress(0.0);
    // Each pass walks a fresh snapshot from its start, so an extra pass sees entries added during
    // the earlier one.
    m_run->snapshot = m_files;
    m_run->next = 0;
    advanceRenameRun();
}

void BatchRenameViewModel::advanceRenameRun() {
    // The loop also ends when there is no run, which the check below the loop then handles.
    while (m_run && m_run->next < m_run->snapshot.size()) {
        // The run pauses while metadata loads; mergeMetadata calls back here once the last one has
        // merged.
        if (m_loadsInFlight > 0)
            return; // resumed when the last load has merged
        // A background preview of an unchanged list does not hold the run up; only one for a list
        // whose size changed does.
        if (m_previewRunning && m_previewNames.size() != m_files.size())
            return; // resumed when the preview of the changed list is in
        const FileItem entry = m_run->snapshot[m_run->next];
        const auto kind = entry.status.kind();
        // Only pending and failed entries are moved; completed and processing ones are stepped
        // over.
        if (kind == ProcessingStatus::Kind::Pending || kind == ProcessingStatus::Kind::Failed) {
            QFuture<void> renaming = renameFile(entry);
            // A move that finished at once, such as one refused before starting, continues the
            // loop here without waiting for a continuation.
            if (!renaming.isFinished()) {
                m_run->entryInFlight = true;
                renaming.then(this, [this] {
                    // The run may already be gone when the move finishes, and then there is
                    // nothing to advance.
                    if (!m_run)
                        return;
                    m_run->entryInFlight = false;
                    ++m_run->next;
                    // Progress is the share of the snapshot passed: after the second of four
                    // entries it is 0.5.
                    setBatchProgress(double(m_run->next) / double(m_run->snapshot.size()));
                    advanceRenameRun();
                });
                return;
            }
        }
        ++m_run->next;
        setBatchProgress(double(m_run->next) / double(m_run->snapshot.size()));
    }
    if (!m_run)
        return;
    // An extra pass asked for during this one starts now and the run's future stays unfinished.
    if (m_run->anotherPass) {
        m_run->anotherPass = false;
        startRenamePass();
        return;
    }
    finishRenameRun();
}

void BatchRenameViewModel::finishRenameRun() {
    // The run is moved out of m_run before the promise finishes, so anything reacting to the
    // finish sees no run in progress and a new renameAll starts a fresh one.
    std::unique_ptr<RenameRun> run = std::move(m_run);
    run->promise.finish();
}

void BatchRenameViewModel::setBatchProgress(double progress) {
    // Announced only on a change, so a second pass that resets to 0.0 from 0.0 emits nothing.
    if (progress == m_batchProgress)
        return;
    m_batchProgress = progress;
    Q_EMIT batchProgressChanged();
}

void BatchRenameViewModel::clearAll() {
    // Bumped first so that a background result still arriving is discarded and recomputed for the
    // empty list.
    ++m_previewRequest; // a preview still being worked out is for the list that is gone
    setFiles({});
    if (!m_previewNames.isEmpty()) {
        m_previewNames.clear();
        Q_EMIT previewNamesChanged();
    }
    if (!m_duplicateNames.isEmpty()) {
        m_duplicateNames.clear();
        Q_EMIT duplicateNamesChanged();
    }
    if (!m_unusableNames.isEmpty()) {
        m_unusableNames.clear();
        Q_EMIT unusableNamesChanged();
    }
    if (!m_metadataCache.isEmpty()) {
        m_metadataCache.clear();
        Q_EMIT metadataCacheChanged();
    }
    // Entries noted as cut short are forgotten along with the list.
    m_cutShort.clear();
    setBatchProgress(0.0);
    // The emptied list is saved, so the next start restores nothing.
    saveFiles();
}

void BatchRenameViewModel::removeFiles(const QList<QUuid>& ids) {
    // Ids that are not listed are ignored; when none of them is listed, nothing changes at all.
    const QSet<QUuid> leaving(ids.cbegin(), ids.cend());
    QList<FileItem> kept;
    for (const FileItem& item : std::as_const(m_files))
        if (!leaving.contains(item.id))
            kept.append(item);
    if (kept.size() == m_files.size())
        return;
    // Removing every entry goes through clearAll, which also clears the preview, cache and
    // cut-short set.
    if (kept.isEmpty()) {
        clearAll();
        return;
    }
    for (const QUuid& id : leaving) {
        m_metadataCache.remove(id);
        m_cutShort.remove(id);
    }
    setFiles(std::move(kept));
    // Announced without checking whether any cached metadata was actually removed.
    Q_EMIT metadataCacheChanged();
    saveFiles();
    updatePreview();
}

void BatchRenameViewModel::removeNonExistentFiles() {
    QList<FileItem> kept;
    kept.reserve(m_files.size());
    qsizetype dropped = 0;
    for (const FileItem& item : std::as_const(m_files)) {
        // An entry whose move was cut short by the last stop stays even when nothing is at its
        // path; lstat keeps dangling links too.
        if (itemExists(item.path) || m_cutShort.contains(item.id)) {
            kept.append(item);
        } else {
            m_metadataCache.remove(item.id);
            ++dropped;
        }
    }
    if (dropped == 0)
        return;
    setFiles(std::move(kept));
    Q_EMIT metadataCacheChanged();
    log::debug(Marker::Skipped, "removeNonExistentFiles",
               QStringLiteral("removed %1 non-existent file(s)").arg(dropped));
    saveFiles();
    updatePreview();
}

// ---- Stored list ------------------------------------------------------------------------------------------------

void BatchRenameViewModel::saveFiles() {
    // The change alone is written, at once: the stored list names every file where it is, even if the tool is
    // killed next.
    m_stored.save(m_files);
    // The log counts the entries listed, not the ones changed.
    log::debug(Marker::Success, "saveFiles", QStringLiteral("saved %1 file(s)").arg(m_files.size()));
}

QList<FileItem> BatchRenameViewModel::loadFiles() {
    StoredFileList::Reading reading = m_stored.read();
    // An absent list and one that cannot be read both give an empty list; the two are only told
    // apart in the log.
    if (reading.found == StoredFileList::Found::Nothing) {
        log::debug(Marker::Step, "loadFiles", QStringLiteral("no saved files found"));
        return {};
    }
    if (reading.found == StoredFileList::Found::Unreadable) {
        log::debug(Marker::Failure, "loadFiles",
                   QStringLiteral("failed to decode files: the stored list is not in the expected form"));
        return {};
    }
    log::debug(Marker::Success, "loadFiles", QStringLiteral("loaded %1 file(s)").arg(reading.items.size()));
    // The noted moves are kept only for a successful read, and restoreFiles takes them from here.
    m_notedMoves = std::move(reading.moves);
    return reading.items;
}

bool BatchRenameViewModel::validateRestoredFile(const FileItem& item) const {
    const QByteArray path = pathBytes(item.path);
    struct stat st {};
    // Only lstat decides: an item that is not there at all is dropped.
    if (::lstat(path.constData(), &st) != 0) {
        log::debug(Marker::Skipped, "validateRestoredFile",
                   QStringLiteral("file no longer exists: %1 at %2").arg(item.name, item.path));
        return false;
    }
    // A stat failure, such as a dangling link or a denied folder, is logged but the entry is kept.
    if (::stat(path.constData(), &st) != 0)
        log::debug(Marker::Skipped, "validateRestoredFile",
                   QStringLiteral("file exists but cannot access: %1 at %2, error: %3")
                       .arg(item.name, item.path, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

// Loads the stored list, settles any moves noted before the last stop, drops entries whose item is
// gone and then starts a metadata load or a preview.
void BatchRenameViewModel::restoreFiles() {
    const QList<FileItem> loaded = loadFiles();
    if (loaded.isEmpty())
        return;
    // std::exchange empties m_notedMoves, so the notes are used exactly once.
    const QHash<QUuid, StoredFileList::NotedMove> moves = std::exchange(m_notedMoves, {});
    QList<FileItem> kept;
    kept.reserve(loaded.size());
    bool settled = false;
    for (FileItem item : loaded) {
        // No move is running at start-up, so an entry stored as processing is shown as pending
        // again.
        if (item.status.kind() == ProcessingStatus::Kind::Processing)
            item.status = ProcessingStatus::pending();
        // A move noted before the last stop: the disk says whether it was made.
        if (const auto move = moves.constFind(item.id); move != moves.cend()) {
            switch (NotedRenames::settle(item, *move, m_stored.jobNotes(item.id, std::nullopt))) {
            case NotedRenames::Settled::Moved:
                log::debug(Marker::Success, "restoreFiles",
                           QStringLiteral("renamed before the last stop: %1").arg(item.name));
                settled = true;
                break;
            // The entry is kept without the disk check, because its file is not at the listed
            // path, and it is remembered in m_cutShort so removeNonExistentFiles keeps it too.
            case NotedRenames::Settled::Lost:
                log::debug(Marker::Failure, "restoreFiles",
                           QStringLiteral("renaming cut short by the last stop: %1 to %2").arg(move->from, move->to));
                m_cutShort.insert(item.id);
                settled = true;
                kept.append(item);
                continue;
            // An entry whose noted move was not made is checked on disk like any other.
            case NotedRenames::Settled::NotMoved: break;
            }
        }
        if (validateRestoredFile(item))
            kept.append(item);
    }
    setFiles(kept);
    log::debug(Marker::Success, "restoreFiles", QStringLiteral("restored %1 file(s)").arg(kept.size()));
    // Saved only when some note was settled; otherwise the stored list already matches what was
    // restored.
    if (settled)
        saveFiles(); // the stored list says what the disk showed, and the notes are done with
    // With the Template pattern, the preview follows the metadata load of the restored entries
    // rather than coming at once.
    if (m_settings.pattern == RenamePattern::Template && !kept.isEmpty()) {
        loadMetadata(kept);
        return;
    }
    updatePreview();
}

// ---- Placeholders -----------------------------------------------------------------------------------------------

QList<BatchRenameViewModel::PlaceholderInfo> BatchRenameViewModel::availablePlaceholders(bool includeImagePlaceholders) {
    // Each row is a placeholder, the message id of its description and whether it describes an
    // image only; the table's order is the order returned.
    struct Row {
        const char* placeholder;
        const char* key;
        bool image;
    };
    // QT_TRID_NOOP only marks the ids for extraction; L translates them at each call, so the
    // descriptions follow the current language.
    static const Row rows[] = {
        {"{width}", QT_TRID_NOOP("rename_template_placeholder_width"), true},
        {"{height}", QT_TRID_NOOP("rename_template_placeholder_height"), true},
        {"{dimensions}", QT_TRID_NOOP("rename_template_placeholder_dimensions"), true},
        {"{orientation}", QT_TRID_NOOP("rename_template_placeholder_orientation"), true},
        {"{orientation_short}", QT_TRID_NOOP("rename_template_placeholder_orientation_short"), true},
        {"{creation_date}", QT_TRID_NOOP("rename_template_placeholder_creation_date"), false},
        {"{modification_date}", QT_TRID_NOOP("rename_template_placeholder_modification_date"), false},
        {"{file_size}", QT_TRID_NOOP("rename_template_placeholder_file_size"), false},
        {"{index}", QT_TRID_NOOP("rename_template_placeholder_index"), false},
        {"{original_name}", QT_TRID_NOOP("rename_template_placeholder_original_name"), false},
        {"{date}", QT_TRID_NOOP("rename_template_placeholder_date"), false},
        {"{ext}", QT_TRID_NOOP("rename_template_placeholder_ext"), false},
    };
    QList<PlaceholderInfo> list;
    for (const Row& row : rows)
        if (includeImagePlaceholders || !row.image)
            list.append(PlaceholderInfo{QString::fromLatin1(row.placeholder), L(row.key)});
    return list;
}

QList<BatchRenameViewModel::PlaceholderInfo> BatchRenameViewModel::availablePlaceholders(int kind) {
    // Kinds 0 and 1 include the image placeholders; any other value leaves them out.
    return availablePlaceholders(kind == 0 || kind == 1);
}

} // namespace kv
