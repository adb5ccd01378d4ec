// SPDX-License-Identifier: MIT
#include "workflows/StoredFileList.h"

#include "platform/CrashRecord.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "platform/UserFiles.h"
#include "platform/UuidText.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace kv {
namespace {

// The kinds of records: the whole list (a JSON array), an entry appended (its object), an entry changed (its
// row, a space, its object), a job about to replace a file (the entry's id, what its result holds, the path's
// bytes; separated by spaces; an earlier version wrote there what was at the path before, by times, or "-" for
// nothing, the part for a link's target after " -> "), a job that made all its outputs (the entry's id,
// the output size or "-", the output path's bytes, empty for none; separated by spaces), a job's set folder (the
// entry's id, "?" about to be created or "-" claimed, the folder's bytes), a job about to move a file (the
// entry's id, the length of the old path's bytes, then the old path's bytes directly followed by the new path's;
// for a move through a parking name, the lengths of the old and the new path's bytes joined by ",", then the
// three paths' bytes one after another).
//
// A job's run note (the entry's id, a negative number, an empty path) shares the kind of the note of what a job
// made, which takes its place when the job gets there: an earlier version, which refuses a list with a kind it
// does not know, reads it as a job that made nothing, which it passes over. Its number is minus one more than the
// crashes counted in a row while the entry's work was under way, plus `runFactor` times the run whose job notes
// the work under way now (CrashRecord.h), or times `endedRun` once that job has ended. A note of an earlier
// version named no run (a number above -runFactor): the ends it counted were any ends, and count nothing here.
constexpr char wholeList = 'L';
constexpr char appendedEntry = 'A';
constexpr char changedEntry = 'C';
constexpr char replacingFile = 'R';
constexpr char finishedJob = 'F';
constexpr char writingFolder = 'W';
constexpr char movingFile = 'M';

constexpr qint64 runFactor = 64;
constexpr crashes::Run endedRun = 1;

// Records are folded into the whole list once they outweigh it, but not for a list so short that writing it
// costs about what a record does.
constexpr qint64 smallestFold = 64 * 1024;

bool isPending(const FileItem& item) {
    return item.status.kind() == ProcessingStatus::Kind::Pending
           || item.status.kind() == ProcessingStatus::Kind::Processing;
}

QByteArray encodeReplacement(const QUuid& id, const QByteArray& result, const QString& destination) {
    return uuidText(id).toLatin1() + ' ' + (result.isEmpty() ? QByteArrayLiteral("-") : result) + ' '
           + pathBytes(destination);
}

// What an earlier version noted of a link it was about to replace through, before its target's part.
constexpr char olderLinkPart[] = "-> ";

// A note's id and the two fields after it; nothing when it is not as written.
struct NoteFields {
    QUuid id;
    QByteArray first;
    QByteArray rest;
};
std::optional<NoteFields> splitNote(const QByteArray& payload) {
    const qsizetype first = payload.indexOf(' ');
    const qsizetype second = first > 0 ? payload.indexOf(' ', first + 1) : -1;
    if (second < 0)
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromText(QString::fromLatin1(payload.left(first)));
    if (!id || id->isNull())
        return std::nullopt;
    return NoteFields{*id, payload.mid(first + 1, second - first - 1), payload.mid(second + 1)};
}

std::optional<std::pair<QUuid, StoredFileList::Replacement>> decodeReplacement(const QByteArray& payload) {
    std::optional<NoteFields> fields = splitNote(payload);
    if (!fields)
        return std::nullopt;
    if (fields->rest.startsWith(olderLinkPart)) {
        const qsizetype end = fields->rest.indexOf(' ', qsizetype(sizeof olderLinkPart) - 1);
        fields->rest = end < 0 ? QByteArray() : fields->rest.mid(end + 1);
    }
    const QString destination = pathFromBytes(fields->rest);
    if (fields->first.isEmpty() || !destination.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Only a note of what the result held can show the result in place.
    const bool ofResult = userfiles::isContentNote(fields->first);
    return std::pair{fields->id, StoredFileList::Replacement{destination, ofResult ? fields->first : QByteArray()}};
}

QByteArray encodeFinished(const QUuid& id, const std::optional<std::int64_t>& size, const std::optional<QString>& path) {
    return uuidText(id).toLatin1() + ' ' + (size ? QByteArray::number(qint64(*size)) : QByteArrayLiteral("-")) + ' '
           + (path ? pathBytes(*path) : QByteArray());
}

// A job's run note: the run whose job has the entry's work under way (`endedRun` once the job ended, 0 for a
// note of an earlier version), and the crashes counted in a row before it while the work was under way.
struct RunNote {
    crashes::Run run = 0;
    int crashesBefore = 0;
};

QByteArray encodeRun(const QUuid& id, const RunNote& note) {
    const qint64 number = qint64(note.run) * runFactor + std::clamp<qint64>(note.crashesBefore, 0, runFactor - 1);
    return uuidText(id).toLatin1() + ' ' + QByteArray::number(-1 - number) + ' ';
}

// Nothing when the note is not a run note (a note of what a job made).
std::optional<std::pair<QUuid, RunNote>> decodeRun(const QByteArray& payload) {
    const std::optional<NoteFields> fields = splitNote(payload);
    if (!fields || !fields->first.startsWith('-') || fields->first.size() < 2 || !fields->rest.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = fields->first.toLongLong(&ok);
    if (!ok || value > -1 || value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    const qint64 number = -1 - value;
    RunNote note{crashes::Run(number / runFactor), int(number % runFactor)};
    if (note.run == 0)
        note.crashesBefore = 0;
    return std::pair{fields->id, note};
}

// The crashes in a row while an entry's work was under way: those its note counted before, and one more when the
// run that had the work under way crashed.
int crashesInARow(const RunNote& note) {
    return note.crashesBefore + (note.run >= crashes::firstRun && crashes::crashed(note.run) ? 1 : 0);
}

std::optional<std::pair<QUuid, StoredFileList::Finished>> decodeFinished(const QByteArray& payload) {
    const std::optional<NoteFields> fields = splitNote(payload);
    if (!fields)
        return std::nullopt;
    StoredFileList::Finished finished;
    if (fields->first != "-") {
        bool ok = false;
        finished.outputSize = fields->first.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!fields->rest.isEmpty()) {
        finished.outputPath = pathFromBytes(fields->rest);
        if (!finished.outputPath->startsWith(QLatin1Char('/')))
            return std::nullopt;
    }
    return std::pair{fields->id, std::move(finished)};
}

QByteArray encodeMove(const QUuid& id, const QString& from, const QString& to, const QString& parkedAt) {
    const QByteArray fromBytes = pathBytes(from);
    const QByteArray toBytes = pathBytes(to);
    QByteArray lengths = QByteArray::number(fromBytes.size());
    if (!parkedAt.isEmpty())
        lengths += ',' + QByteArray::number(toBytes.size());
    return uuidText(id).toLatin1() + ' ' + lengths + ' ' + fromBytes + toBytes + pathBytes(parkedAt);
}

std::optional<std::pair<QUuid, StoredFileList::NotedMove>> decodeMove(const QByteArray& payload) {
    const std::optional<NoteFields> fields = splitNote(payload);
    if (!fields)
        return std::nullopt;
    const QList<QByteArray> lengths = fields->first.split(',');
    if (lengths.size() > 2)
        return std::nullopt;
    bool ok = false;
    const qsizetype fromSize = lengths[0].toLongLong(&ok);
    if (!ok || fromSize <= 0 || fromSize >= fields->rest.size())
        return std::nullopt;
    qsizetype toSize = fields->rest.size() - fromSize;
    if (lengths.size() == 2) {
        toSize = lengths[1].toLongLong(&ok);
        if (!ok || toSize <= 0 || toSize >= fields->rest.size() - fromSize)
            return std::nullopt;
    }
    StoredFileList::NotedMove move{pathFromBytes(fields->rest.left(fromSize)),
                                   pathFromBytes(fields->rest.mid(fromSize, toSize)),
                                   pathFromBytes(fields->rest.mid(fromSize + toSize))};
    const bool parkedAtAPath = move.parkedAt.isEmpty() || move.parkedAt.startsWith(QLatin1Char('/'));
    if (!move.from.startsWith(QLatin1Char('/')) || !move.to.startsWith(QLatin1Char('/')) || !parkedAtAPath)
        return std::nullopt;
    return std::pair{fields->id, std::move(move)};
}

// The notes read for each entry, the later of a kind taking the place of the earlier, with the records they
// were read from (carried into a whole list written in their place).
struct ReadNotes {
    QHash<QUuid, StoredFileList::Replacement> replacements;
    QHash<QUuid, StoredFileList::Finished> finished;
    QHash<QUuid, StoredFileList::SetFolder> setFolders;
    QHash<QUuid, StoredFileList::NotedMove> moves;
    QHash<QUuid, RunNote> runs;
    QHash<QUuid, QList<JournalRecord>> records;
    void forget(const QUuid& id) {
        replacements.remove(id);
        finished.remove(id);
        runs.remove(id);
        setFolders.remove(id);
        moves.remove(id);
        records.remove(id);
    }
    void keep(const QUuid& id, const JournalRecord& record) {
        QList<JournalRecord>& kept = records[id];
        kept.removeIf([&record](const JournalRecord& earlier) { return earlier.kind == record.kind; });
        kept.append(record);
    }
};

// The id an entry's stored object begins with, as this program writes it; nothing when it begins otherwise.
std::optional<QUuid> leadingId(const QByteArray& object) {
    static const QByteArray start = QByteArrayLiteral("{\"id\":\"");
    constexpr qsizetype idLength = 36;
    if (!object.startsWith(start) || object.size() <= start.size() + idLength
        || object.at(start.size() + idLength) != '"')
        return std::nullopt;
    return uuidFromText(QString::fromLatin1(object.mid(start.size(), idLength)));
}

// Builds the list from its records as they are read: the whole list, then each change in order. A record that
// repeats an entry already listed is refused (this program never writes one: a list grown by copies of one
// entry); any other record that does not fit the list makes the list unreadable. Notes of entries that are not
// listed are passed over, so that what is kept grows with the list, not with the store.
class ListBuilder {
public:
    void take(const JournalRecord& record) {
        if (m_failed)
            return;
        if (!m_started) {
            m_started = true;
            std::optional<QList<FileItem>> items =
                record.kind == wholeList ? decodeFileList(record.payload) : std::nullopt;
            if (!items) {
                m_failed = true;
                return;
            }
            listBytes = record.payload.size();
            for (FileItem& item : *items)
                add(std::move(item));
            return;
        }
        changeBytes += record.payload.size();
        if (!apply(record))
            m_failed = true;
    }
    // The whole list came first, and every record after it fitted.
    bool readable() const { return m_started && !m_failed; }

    QList<FileItem> items;
    ReadNotes notes;
    qint64 listBytes = 0;
    qint64 changeBytes = 0;
    qsizetype refused = 0;

private:
    void add(FileItem item) {
        if (m_rows.contains(item.id)) {
            ++refused;
            return;
        }
        m_rows.insert(item.id, items.size());
        items.append(std::move(item));
    }
    // Notes a job's record for the entry `id` when it is listed.
    template <typename Note>
    void note(QHash<QUuid, Note>& notes_, const QUuid& id, Note note, const JournalRecord& record) {
        if (!m_rows.contains(id))
            return;
        notes_.insert(id, std::move(note));
        notes.keep(id, record);
    }
    // Applies one record after the whole list; false when it does not fit the list (not as this program writes
    // them). A job's notes hold until its entry is stored as done with.
    bool apply(const JournalRecord& record) {
        if (record.kind == appendedEntry) {
            if (const std::optional<QUuid> id = leadingId(record.payload); id && m_rows.contains(*id)) {
                ++refused; // told by its first bytes, without reading the rest
                return true;
            }
            std::optional<FileItem> item = decodeFileItem(record.payload);
            if (!item)
                return false;
            add(std::move(*item));
            return true;
        }
        if (record.kind == changedEntry) {
            const qsizetype space = record.payload.indexOf(' ');
            bool ok = false;
            const qsizetype row = space > 0 ? record.payload.left(space).toLongLong(&ok) : -1;
            if (!ok || row < 0 || row >= items.size())
                return false;
            QByteArray object = record.payload.mid(space + 1);
            // The same change again changes nothing, and costs no reading.
            if (const auto last = m_lastChange.constFind(row); last != m_lastChange.cend() && *last == object) {
                if (!isPending(items[row]))
                    notes.forget(items[row].id);
                return true;
            }
            std::optional<FileItem> item = decodeFileItem(object);
            if (!item || item->id != items[row].id)
                return false;
            if (!isPending(*item))
                notes.forget(item->id);
            items[row] = std::move(*item);
            m_lastChange.insert(row, std::move(object));
            return true;
        }
        if (record.kind == replacingFile) {
            auto decoded = decodeReplacement(record.payload);
            if (!decoded)
                return false;
            note(notes.replacements, decoded->first, std::move(decoded->second), record);
            return true;
        }
        if (record.kind == writingFolder) {
            const std::optional<NoteFields> fields = splitNote(record.payload);
            const QString folder = fields ? pathFromBytes(fields->rest) : QString();
            if (!fields || (fields->first != "-" && fields->first != "?") || !folder.startsWith(QLatin1Char('/')))
                return false;
            note(notes.setFolders, fields->id, StoredFileList::SetFolder{folder, fields->first == "-"}, record);
            return true;
        }
        if (record.kind == finishedJob) {
            // One note of this kind stands for a job: what it made takes the place of its run note.
            if (const auto run = decodeRun(record.payload)) {
                notes.finished.remove(run->first);
                note(notes.runs, run->first, run->second, record);
                return true;
            }
            auto decoded = decodeFinished(record.payload);
            if (!decoded)
                return false;
            notes.runs.remove(decoded->first);
            note(notes.finished, decoded->first, std::move(decoded->second), record);
            return true;
        }
        if (record.kind == movingFile) {
            auto decoded = decodeMove(record.payload);
            if (!decoded)
                return false;
            note(notes.moves, decoded->first, std::move(decoded->second), record);
            return true;
        }
        return false;
    }

    QHash<QUuid, qsizetype> m_rows;
    QHash<qsizetype, QByteArray> m_lastChange; // each changed row's last stored form
    bool m_started = false;
    bool m_failed = false;
};

} // namespace

struct StoredFileList::Shared {
    std::mutex mutex; // guards all of this: notes are written on workers
    std::unique_ptr<ListJournal> journal;
    // The notes written since the whole list was last written, by entry and kind: the next whole list carries
    // those of entries that are still pending.
    QHash<QUuid, QList<JournalRecord>> notes;
    qint64 notesSize = 0; // bytes of them after the whole list
    // The crashes in a row while a pending entry's work was under way, as read: what a run of it here counts on.
    QHash<QUuid, int> crashesInARow;
};

StoredFileList::StoredFileList(Preferences& preferences, QString key)
    : m_shared(std::make_shared<Shared>()), m_preferences(preferences), m_key(std::move(key)) {
    m_shared->journal = preferences.listJournal(m_key);
}

StoredFileList::~StoredFileList() = default;

void StoredFileList::tell(const QString& message) const {
    log::line(message);
    m_preferences.tellAboutList(m_key, message);
}

StoredFileList::Reading StoredFileList::read() {
    Reading reading;
    m_wholeListDue = true;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->crashesInARow.clear();
    ListJournal& journal = *m_shared->journal;
    ListBuilder built;
    const std::optional<ListJournal::Contents> contents =
        journal.readEach([&built](const JournalRecord& record) { built.take(record); });
    if (!contents) {
        if (const QString why = journal.unreadable(); !why.isEmpty()) {
            // There but not to be read now (no permission, no descriptors left): never taken for an empty list,
            // and the journal writes nothing over it.
            reading.found = Found::Unreadable;
            reading.problem = why;
            tell(L("stored_list_unreadable").arg(journal.location(), why));
            return reading;
        }
        // Kept by an earlier version as one value in the preferences: it becomes the list's own store, and the
        // value goes only once that is written (so a kill in between reads it again next time).
        const std::optional<QByteArray> earlier = m_preferences.bytesValue(m_key);
        if (!earlier)
            return reading;
        std::optional<QList<FileItem>> items = decodeFileList(*earlier);
        if (!items) {
            // Kept for the person under a key of its own, as the schema library keeps its backup.
            const QString aside = m_key + QStringLiteral("_damaged");
            m_preferences.setBytes(aside, *earlier);
            m_preferences.remove(m_key);
            reading.found = Found::Unreadable;
            reading.problem = L("stored_list_reason_damaged");
            tell(L("stored_list_damaged").arg(m_key, reading.problem, aside));
            return reading;
        }
        if (journal.rewrite({{wholeList, *earlier}}))
            m_preferences.remove(m_key);
        reading.found = Found::List;
        reading.items = std::move(*items);
        return reading;
    }
    // A value left under the key by a take-over that a kill cut short; the list's own store holds the list.
    if (m_preferences.contains(m_key))
        m_preferences.remove(m_key);

    const QString location = journal.location();
    if (!built.readable()) {
        // Kept aside for the person to look at; the tool starts with an empty list.
        reading.found = Found::Unreadable;
        reading.problem = L("stored_list_reason_damaged");
        // Behind a link only the link is kept aside: the file it leads to is left as it is, and named.
        if (const std::optional<QString> aside = journal.setAside())
            tell(journal.linkedFile().isEmpty()
                     ? L("stored_list_damaged").arg(location, reading.problem, *aside)
                     : L("stored_list_link_damaged").arg(location, journal.linkedFile(), reading.problem, *aside));
        else
            tell(L("stored_list_left_as_it_is").arg(location, reading.problem, journal.lastError()));
        return reading;
    }
    if (contents->damaged) {
        // Something other than a kill spoiled the end of it: what was whole before is listed, and the file
        // with what followed is kept for the person.
        if (const std::optional<QString> aside = journal.setAside())
            tell(journal.linkedFile().isEmpty()
                     ? L("stored_list_partly_damaged").arg(location, *aside)
                     : L("stored_list_link_partly_damaged").arg(location, journal.linkedFile(), *aside));
        else
            tell(L("stored_list_left_as_it_is").arg(location, L("stored_list_reason_damaged"), journal.lastError()));
    }
    if (const QString why = journal.readOnly(); !why.isEmpty())
        tell(L("stored_list_read_only").arg(location, why));

    reading.found = Found::List;
    reading.items = std::move(built.items);
    const ReadNotes& notes = built.notes;
    for (const FileItem& item : std::as_const(reading.items)) {
        if (!isPending(item))
            continue;
        if (const auto note = notes.replacements.constFind(item.id); note != notes.replacements.cend())
            reading.replacements.insert(item.id, *note);
        if (const auto note = notes.finished.constFind(item.id); note != notes.finished.cend())
            reading.finished.insert(item.id, *note);
        if (const auto note = notes.setFolders.constFind(item.id); note != notes.setFolders.cend())
            reading.setFolders.insert(item.id, *note);
        if (const auto note = notes.moves.constFind(item.id); note != notes.moves.cend())
            reading.moves.insert(item.id, *note);
        if (const auto note = notes.runs.constFind(item.id); note != notes.runs.cend()) {
            if (const int count = crashesInARow(*note); count > 0) {
                reading.crashesInARow.insert(item.id, count);
                m_shared->crashesInARow.insert(item.id, count);
            }
        }
        // Carried into the next whole list while the entry is pending, as notes written by this process are.
        if (const auto note = notes.records.constFind(item.id); note != notes.records.cend())
            m_shared->notes.insert(item.id, *note);
    }
    // Records that outweigh the list (or repeat its entries, or end torn) are folded into it now, so that a
    // store grown long is read once at its length; a clean quit then leaves it the length of the list.
    const bool outweighed = contents->torn || built.refused > 0 || built.changeBytes > std::max(smallestFold, built.listBytes);
    if (outweighed && journal.readOnly().isEmpty()) {
        m_encoded.clear();
        m_encoded.reserve(reading.items.size());
        for (const FileItem& item : std::as_const(reading.items))
            m_encoded.append(encodeFileItem(item));
        saveWhole(reading.items);
        m_wholeListDue = true; // the owner's first save still writes its list whole, as after any reading
    }
    return reading;
}

void StoredFileList::writeNotes(Shared& shared, const QUuid& id, const QList<JournalRecord>& written, bool durable,
                                const QString& what) {
    const std::lock_guard lock(shared.mutex);
    QList<JournalRecord>& notes = shared.notes[id];
    for (const JournalRecord& note : written) {
        notes.removeIf([&note](const JournalRecord& earlier) { return earlier.kind == note.kind; });
        notes.append(note);
    }
    ListJournal& journal = *shared.journal;
    const qint64 before = journal.bytesWritten();
    if (journal.append(written) && (!durable || journal.sync())) {
        shared.notesSize += journal.bytesWritten() - before;
        return;
    }
    // The store was never written, is torn, or another process wrote it since.
    const QString reason = journal.lastError().isEmpty() ? QStringLiteral("the list is due to be saved whole")
                                                         : journal.lastError();
    log::line(QStringLiteral("Could not note %1: %2").arg(what, reason));
}

void StoredFileList::JobNotes::beforeWork() const {
    if (!m_shared)
        return;
    // Should this run crash from here on, the crash counts against the entry.
    writeNotes(*m_shared, m_id, {{finishedJob, encodeRun(m_id, {crashes::thisRun(), m_crashesBefore})}},
               /*durable=*/false, QStringLiteral("the start of a job"));
}

void StoredFileList::JobNotes::beforePlacing(const QByteArray& result) const {
    if (!m_shared || !m_replaces)
        return;
    // A kill cannot undo an append that returned, so only a replace waits for its note to be on disk.
    writeNotes(*m_shared, m_id, {{replacingFile, encodeReplacement(m_id, result, *m_replaces)}}, /*durable=*/true,
               QStringLiteral("the replacing of \"%1\" before it").arg(*m_replaces));
}

void StoredFileList::JobNotes::ended() const {
    if (!m_shared)
        return;
    {
        // What the job made, once noted, stays: it says more than that the job ended.
        const std::lock_guard lock(m_shared->mutex);
        for (const JournalRecord& note : m_shared->notes.value(m_id)) {
            if (note.kind == finishedJob && !decodeRun(note.payload))
                return;
        }
    }
    writeNotes(*m_shared, m_id, {{finishedJob, encodeRun(m_id, {endedRun, m_crashesBefore})}}, /*durable=*/false,
               QStringLiteral("the end of a job"));
}

void StoredFileList::JobNotes::finished(const std::optional<std::int64_t>& outputSize,
                                        const std::optional<QString>& outputPath) const {
    if (!m_shared)
        return;
    // A kill cannot undo an append that returned; a power cut that loses this note only has the job run again.
    writeNotes(*m_shared, m_id, {{finishedJob, encodeFinished(m_id, outputSize, outputPath)}}, /*durable=*/false,
              QStringLiteral("what the job of \"%1\" made").arg(outputPath.value_or(QString())));
}

void StoredFileList::JobNotes::setFolder(const QString& folder, bool claimed) const {
    if (!m_shared)
        return;
    writeNotes(*m_shared, m_id,
               {{writingFolder, uuidText(m_id).toLatin1() + (claimed ? " - " : " ? ") + pathBytes(folder)}},
               /*durable=*/false, QStringLiteral("the folder \"%1\" of a set").arg(folder));
}

void StoredFileList::JobNotes::beforeMove(const QString& from, const QString& to, const QString& parkedAt) const {
    if (!m_shared)
        return;
    writeNotes(*m_shared, m_id, {{movingFile, encodeMove(m_id, from, to, parkedAt)}}, /*durable=*/true,
              QStringLiteral("the move of \"%1\" to \"%2\" before it").arg(from, to));
}

StoredFileList::JobNotes StoredFileList::jobNotes(const QUuid& id, const std::optional<QString>& replaces) const {
    JobNotes notes;
    notes.m_shared = m_shared;
    notes.m_id = id;
    notes.m_replaces = replaces;
    const std::lock_guard lock(m_shared->mutex);
    notes.m_crashesBefore = m_shared->crashesInARow.value(id);
    return notes;
}

void StoredFileList::replaced(const QList<FileItem>& items) {
    {
        // An entry done with (or failed for crashing the process) starts its count anew when it runs again.
        const std::lock_guard lock(m_shared->mutex);
        if (!m_shared->crashesInARow.isEmpty()) {
            QHash<QUuid, int> stillPending;
            for (const FileItem& item : items) {
                if (isPending(item) && m_shared->crashesInARow.contains(item.id))
                    stillPending.insert(item.id, m_shared->crashesInARow.value(item.id));
            }
            m_shared->crashesInARow = std::move(stillPending);
        }
    }
    m_encoded = QList<QByteArray>(items.size()); // encoded when next stored
    m_pending.clear();
    m_pendingSize = 0;
    m_wholeListDue = true;
}

void StoredFileList::appended(const FileItem& item) {
    QByteArray encoded = encodeFileItem(item);
    if (!m_wholeListDue) {
        m_pendingSize += encoded.size();
        m_pending.append({appendedEntry, encoded});
    }
    m_encoded.append(std::move(encoded));
}

void StoredFileList::changed(qsizetype row, const FileItem& item) {
    if (row < 0 || row >= m_encoded.size())
        return;
    if (!isPending(item)) {
        // Done with: a note of an earlier job must not speak for a later run of the entry.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->notes.remove(item.id);
        m_shared->crashesInARow.remove(item.id);
    }
    QByteArray encoded = encodeFileItem(item);
    // Only a change the stored form shows is stored: an entry turning "processing" is stored as pending.
    if (encoded == m_encoded[row])
        return;
    if (!m_wholeListDue) {
        QByteArray payload = QByteArray::number(row) + ' ' + encoded;
        m_pendingSize += payload.size();
        m_pending.append({changedEntry, std::move(payload)});
    }
    m_encoded[row] = std::move(encoded);
}

void StoredFileList::save(const QList<FileItem>& items) {
    if (m_encoded.size() != items.size())
        replaced(items); // told of the changes in another way than it was made: stored whole
    const std::lock_guard lock(m_shared->mutex);
    if (m_wholeListDue
        || m_changesSize + m_shared->notesSize + m_pendingSize > std::max(smallestFold, m_wholeListSize)) {
        saveWhole(items);
        return;
    }
    if (m_pending.isEmpty())
        return;
    if (!m_shared->journal->append(m_pending)) {
        saveWhole(items);
        return;
    }
    m_changesSize += m_pendingSize;
    m_pending.clear();
    m_pendingSize = 0;
}

void StoredFileList::saveWhole(const QList<FileItem>& items) {
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (m_encoded[row].isEmpty())
            m_encoded[row] = encodeFileItem(items[row]);
    }
    const QByteArray list = joinEncodedItems(m_encoded);
    QList<JournalRecord> records{{wholeList, list}};
    QHash<QUuid, QList<JournalRecord>> notes;
    if (!m_shared->notes.isEmpty()) {
        for (const FileItem& item : items) {
            const auto note = m_shared->notes.constFind(item.id);
            if (note != m_shared->notes.cend() && isPending(item) && !notes.contains(item.id)) {
                records.append(*note);
                notes.insert(item.id, *note);
            }
        }
    }
    if (!m_shared->journal->rewrite(records)) {
        log::line(QStringLiteral("Failed to save files: ") + m_shared->journal->lastError());
        m_wholeListDue = true;
        return;
    }
    m_shared->notes = std::move(notes);
    m_shared->notesSize = 0;
    m_wholeListDue = false;
    m_wholeListSize = list.size();
    m_changesSize = 0;
    for (qsizetype i = 1; i < records.size(); ++i)
        m_changesSize += records[i].payload.size();
    m_pending.clear();
    m_pendingSize = 0;
}

qint64 StoredFileList::bytesWritten() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->journal->bytesWritten();
}

} // namespace kv
