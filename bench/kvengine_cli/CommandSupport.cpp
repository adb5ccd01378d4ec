// SPDX-License-Identifier: MIT
#include "CommandSupport.h"

#include "JsonLines.h"

#include "platform/Error.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <mutex>

#include <unistd.h>

namespace kv::bench {

// QJsonDocument only serialises an object or an array, so the value is wrapped in a one-element
// array and the brackets are cut off. Compact output has no spaces, so the first and last bytes
// are always the brackets: "a" gives ["a"], which gives "a".
QByteArray json(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {

// Built by hand so the keys come out in a fixed order, since QJsonObject would sort them. "output"
// is the first output or null, "size" and "error" are null when absent, and "keptOriginal" appears
// only when true.
QByteArray jsonLine(const QString &input, const FileOutcome &outcome) {
    return "{\"input\":" + json(input) + ",\"ok\":" + json(outcome.ok)
           + ",\"output\":" + json(outcome.outputs.isEmpty() ? QJsonValue() : QJsonValue(outcome.outputs.first()))
           + ",\"outputs\":" + QJsonDocument(QJsonArray::fromStringList(outcome.outputs)).toJson(QJsonDocument::Compact)
           + ",\"size\":" + json(outcome.size ? QJsonValue(*outcome.size) : QJsonValue())
           + ",\"error\":" + json(outcome.error ? QJsonValue(*outcome.error) : QJsonValue())
           + (outcome.keptOriginal ? QByteArray(",\"keptOriginal\":true") : QByteArray()) + "}";
}

// Fields follow FileOutcome's order: not ok, no outputs, no size, and the message as the error.
FileOutcome failed(const QString &message) {
    return {false, {}, std::nullopt, message};
}

} // namespace

// The path is joined to the working folder as text, and cleanPath then drops "." and ".."
// segments: "a/../b.png" run in /tmp gives "/tmp/b.png".
QString absolutePath(const QString &path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QStringList &valueOptions,
                                            const QStringList &flags, QString *problem) {
    CommandLine line;
    QString first; // the first problem; the help is looked for further on
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Checked before anything else, so help wins even when an earlier argument was a problem.
        // An argument taken as an option's value is skipped, so "--out --help" makes "--help" the
        // folder.
        if (asksForHelp(argument))
            throw HelpAsked();
        if (valueOptions.contains(argument)) {
            // A value option as the last argument has no value; nothing follows, so the loop ends.
            if (++i >= arguments.size()) {
                first = first.isEmpty() ? argument + QStringLiteral(" needs a value") : first;
                break;
            }
            line.options.append({argument, arguments[i]});
        } else if (flags.contains(argument)) {
            line.options.append({argument, QString()});
        } else if (argument.startsWith(QLatin1String("--"))) {
            first = first.isEmpty() ? QStringLiteral("unknown option ") + argument : first;
        } else {
            // Everything else, including single-dash words other than -h, is an input.
            line.inputs.append(absolutePath(argument));
        }
    }
    // `problem` is written only on failure, and must then point somewhere.
    if (!first.isEmpty()) {
        *problem = first;
        return std::nullopt;
    }
    return line;
}

std::optional<double> finiteNumber(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Resources benchResources() {
    QStringList roots = Resources::forApplication().roots();
    // Searched after the application's own roots; cleanPath resolves the "..".
    roots.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")));
    return Resources(roots);
}

FileOutcome outcomeOf(const ProcessingResult &result) {
    // `outputs` always holds one entry, an empty string when there is no path, and `size` is
    // always set, to 0 when the result gave none.
    return {result.success, {result.outputPath.value_or(QString())}, result.outputSize.value_or(0), result.error,
            result.keptOriginal};
}

namespace {

FileOutcome stopped() {
    return failed(L("reason_stopped_quitting"));
}

// `job` is captured by reference, which is why every future must be waited on before the caller's
// function object goes away.
QFuture<FileOutcome> startJob(const std::function<FileOutcome(qsizetype index)> &job, qsizetype index) {
    // Every future is waited on, so the job outlives its runs.
    return QtConcurrent::run(&jobPool(), [&job, index]() -> FileOutcome {
        // Told to end: a job that has not begun does not begin, so that the rest are soon accounted for.
        if (quitting::started())
            return stopped();
        try {
            return job(index);
        } catch (const Error &error) {
            return failed(error.message());
        } catch (const std::exception &error) {
            return failed(QString::fromUtf8(error.what()));
        }
    });
}

void print(const QString &input, const FileOutcome &outcome) { jsonlines::write(jsonLine(input, outcome)); }

// The lines of the run under way, printed in input order as the jobs end; once the run is interrupted, every
// line not yet printed is printed at once (a job not finished by then as stopped) and no other after them.
class RunLines {
public:
    void begin(const QStringList &inputs) {
        const std::lock_guard lock(m_mutex);
        m_inputs = inputs;
        // The interrupted flag is not cleared here, so an interrupted process prints no further
        // lines.
        m_jobs.clear();
        m_printed = 0;
    }
    void started(const QFuture<FileOutcome> &job) {
        const std::lock_guard lock(m_mutex);
        // Jobs are appended in input order, so m_jobs[i] belongs to m_inputs[i].
        m_jobs.append(job);
    }
    // Prints the next line with the outcome of its job, once it has ended. A run told to end prints no more
    // here: the thread that ends the process prints the rest, and this one waits for it.
    bool printNext(const QFuture<FileOutcome> &job) {
        // result() blocks until the job ends; it is taken outside the lock so interrupt() can
        // print meanwhile.
        const FileOutcome outcome = job.result();
        {
            const std::lock_guard lock(m_mutex);
            if (!m_interrupted && !quitting::started()) {
                // Each call prints the next input in order, so callers must pass the jobs in input
                // order.
                print(m_inputs[m_printed++], outcome);
                return outcome.ok;
            }
        }
        // This thread never returns: pause() sleeps until a signal, and the loop sleeps again,
        // leaving the process to end elsewhere.
        for (;;)
            ::pause();
    }
    void interrupt() {
        const std::lock_guard lock(m_mutex);
        m_interrupted = true;
        for (; m_printed < m_inputs.size(); ++m_printed) {
            // A job not yet handed to started(), or still running, is printed as stopped.
            const bool ended = m_printed < m_jobs.size() && m_jobs[m_printed].isFinished();
            print(m_inputs[m_printed], ended ? m_jobs[m_printed].result() : stopped());
        }
    }

private:
    std::mutex m_mutex;
    QStringList m_inputs;
    QList<QFuture<FileOutcome>> m_jobs;
    qsizetype m_printed = 0;
    bool m_interrupted = false;
};

RunLines &runLines() {
    // A function-local static, made on first use, so runs and printUnfinishedLines share one set
    // of lines.
    static RunLines lines;
    return lines;
}

} // namespace

void printUnfinishedLines() {
    runLines().interrupt();
}

int runOnJobPool(const QStringList &inputs, const std::function<FileOutcome(const QString &input)> &job) {
    RunLines &lines = runLines();
    lines.begin(inputs);
    // Lives until every future below has been waited on, which the job references require.
    const std::function<FileOutcome(qsizetype)> jobOfIndex = [&](qsizetype index) { return job(inputs[index]); };
    QList<QFuture<FileOutcome>> jobs;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Every job is started before any line is printed; printing then waits on each job in
        // input order.
        jobs.append(startJob(jobOfIndex, i));
        lines.started(jobs.last());
    }
    bool allSucceeded = true;
    for (const QFuture<FileOutcome> &started : jobs)
        allSucceeded = lines.printNext(started) && allSucceeded;
    return allSucceeded ? 0 : 1;
}

int runInTurn(const QStringList &inputs, const std::function<FileOutcome(const QString &input)> &job) {
    return runEachInTurn(inputs, [&](qsizetype index) { return job(inputs[index]); });
}

int runEachInTurn(const QStringList &inputs, const std::function<FileOutcome(qsizetype index)> &job) {
    RunLines &lines = runLines();
    lines.begin(inputs);
    bool allSucceeded = true;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Waited on at once by printNext, so the next job starts only after this one ended.
        const QFuture<FileOutcome> started = startJob(job, i);
        lines.started(started);
        allSucceeded = lines.printNext(started) && allSucceeded;
    }
    return allSucceeded ? 0 : 1;
}

void printJsonLine(const QByteArray &json) { jsonlines::write(json); }

} // namespace kv::bench
