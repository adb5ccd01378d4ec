// SPDX-License-Identifier: MIT
#include "platform/images/SvgRasterizer.h"

#include "platform/ByteCountFormat.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/UserFiles.h"
#include "platform/images/DecodeLimits.h"
#include "platform/images/SvgRenderChild.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/resource.h>

namespace kv {
namespace images {
namespace {

constexpr qint64 bytesPerElement = 1400;
constexpr qint64 bytesPerByte = 20;

// Start tags, comments and declarations: every "<" but those that close an element.
qint64 openings(const QByteArray& document) {
    qint64 count = 0;
    const char* at = document.constData();
    const char* const end = at + document.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at))))) {
        ++at;
        if (at == end || *at != '/')
            ++count;
    }
    return count;
}

} // namespace

qint64 svgDocumentBytes(const QByteArray& document) {
    return openings(document) * bytesPerElement + qint64(document.size()) * bytesPerByte;
}

} // namespace images

namespace {

std::mutex programMutex;
QString& namedProgram() {
    static QString path;
    return path;
}

QString program() {
    {
        const std::lock_guard lock(programMutex);
        if (!namedProgram().isEmpty())
            return namedProgram();
    }
    return Resources::forApplication().toolPath(QStringLiteral("svgrender"));
}

const QString programName = QStringLiteral("svgrender");

// A drawing whose process something outside ends this many times fails: a session's end or a kill ends it once
// (and this process with it), so only a watcher that ends it again and again gets that far.
constexpr int endsFromOutsideTolerated = 3;

// librsvg's words for a document libxml2 refused ("XML parse error: Error domain 1 code 89 on line 3 column 44 of
// data: Detected an entity reference loop") as a person reads them: "Detected an entity reference loop (line 3,
// column 44)". Other words are kept as they are.
QString readableParseError(const QString& words) {
    static const QRegularExpression libxml(QStringLiteral(
        R"(^XML parse error: Error domain \d+ code \d+ on line (\d+) column (\d+) of data: (.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = libxml.match(words.trimmed());
    if (!match.hasMatch())
        return words.trimmed();
    return QStringLiteral("%1 (line %2, column %3)").arg(match.captured(3).trimmed(), match.captured(1), match.captured(2));
}

// The data-size limit this process inherited, which its programs inherit in turn.
qint64 dataLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_max == RLIM_INFINITY)
        return -1;
    return qint64(std::min<rlim_t>(limit.rlim_max, rlim_t(std::numeric_limits<qint64>::max())));
}

} // namespace

void SvgRasterizer::setProgram(const QString& path) {
    const std::lock_guard lock(programMutex);
    namedProgram() = path;
}

SvgRasterizer::SvgRasterizer(QByteArray document, QString label, DecodeBudget* budget, qint64 share)
    : m_document(std::move(document)), m_label(std::move(label)), m_budget(budget), m_share(share) {}
SvgRasterizer::SvgRasterizer(SvgRasterizer&&) noexcept = default;
SvgRasterizer& SvgRasterizer::operator=(SvgRasterizer&&) noexcept = default;
SvgRasterizer::~SvgRasterizer() = default;

std::optional<SvgRasterizer> SvgRasterizer::open(const QString& path, qint64 renderBytes, DecodeBudget& budget,
                                                 QString* whyNot) {
    // One read of the whole file keeps librsvg away from the file system.
    std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes) {
        if (whyNot)
            *whyNot = L("reason_not_a_drawing");
        return std::nullopt;
    }
    return fromDocument(std::move(*bytes), path, renderBytes, budget, whyNot);
}

std::optional<SvgRasterizer> SvgRasterizer::fromDocument(QByteArray document, const QString& label,
                                                         qint64 renderBytes, DecodeBudget& budget, QString* whyNot) {
    const qint64 share = images::svgDocumentBytes(document) + std::max<qint64>(renderBytes, 0);
    SvgRasterizer drawing(std::move(document), label, &budget, share);
    drawing.m_memory = budget.admit(share);
    return opened(std::move(drawing), whyNot);
}

std::optional<SvgRasterizer> SvgRasterizer::withinHeldShare(QByteArray document, qint64 heldBytes, QString* whyNot) {
    return opened(SvgRasterizer(std::move(document), QString(), nullptr, heldBytes), whyNot);
}

std::optional<SvgRasterizer> SvgRasterizer::opened(SvgRasterizer drawing, QString* whyNot) {
    QString why;
    if (drawing.m_document.isEmpty() || !drawing.start(why)) {
        if (whyNot)
            *whyNot = why.isEmpty() ? L("reason_not_a_drawing") : why;
        return std::nullopt;
    }
    return drawing;
}

std::optional<QSizeF> SvgRasterizer::naturalSizeOf(const QString& path, DecodeBudget& budget, QString* whyNot) {
    const std::optional<SvgRasterizer> drawing = open(path, 0, budget, whyNot);
    if (!drawing)
        return std::nullopt;
    return drawing->naturalSize();
}

bool SvgRasterizer::start(QString& whyNot) {
    for (;;) {
        m_child.reset();
        m_child = std::make_unique<images::SvgRenderChild>(program(), m_document, m_share);
        if (m_child->state() == images::SvgRenderChild::State::Serving) {
            m_naturalSize = m_child->naturalSize();
            return true;
        }
        if (startsAgain())
            continue;
        whyNot = whyEnded();
        return false;
    }
}

bool SvgRasterizer::startsAgain() {
    using State = images::SvgRenderChild::State;
    switch (m_child->state()) {
    case State::OutOfMemory:
        return growShare();
    case State::EndedFromOutside:
        // No fault of the drawing: a quit meanwhile stops the next process before it starts.
        ++m_endsFromOutside;
        log::line(QStringLiteral("svgrender drawing %1 was ended from outside (%2)").arg(m_label, m_child->reason()));
        return m_endsFromOutside < endsFromOutsideTolerated;
    default:
        return false;
    }
}

bool SvgRasterizer::growShare() {
    if (!m_budget)
        return false;
    const qint64 whole = m_budget->capacity();
    if (m_share >= whole)
        return false;
    // Never waits for memory while holding some: two drawings growing at once would wait for each other.
    m_child.reset();
    m_memory = DecodeBudget::Ticket();
    // Four times the first guess, which covers most that it misses; past that, all there is.
    m_share = !m_grown && m_share < whole / 4 ? m_share * 4 : whole;
    m_grown = true;
    m_memory = m_budget->admit(m_share);
    return true;
}

QString SvgRasterizer::whyEnded() const {
    using State = images::SvgRenderChild::State;
    switch (m_child->state()) {
    case State::OutOfMemory:
        return L("reason_drawing_needs_more_memory").arg(formatByteCount(m_budget ? m_budget->capacity() : m_share));
    case State::OverDataLimit:
        return L("reason_drawing_over_data_limit").arg(formatByteCount(std::max<qint64>(dataLimit(), 0)));
    case State::EndedFromOutside:
        return L("reason_drawing_ended_from_outside").arg(m_child->reason()).arg(m_endsFromOutside);
    case State::Unreadable:
        if (m_child->reason().isEmpty())
            return L("reason_not_a_drawing");
        return L("reason_not_a_drawing_librsvg_says").arg(readableParseError(m_child->reason()));
    case State::Stopped:
        log::line(QStringLiteral("svgrender stopped on %1: %2").arg(m_label, m_child->reason()));
        return L("reason_drawing_stopped");
    case State::NotStarted:
        return L("reason_program_not_started").arg(programName, m_child->reason());
    case State::Quitting:
        return L("reason_program_stopped_quitting").arg(programName);
    case State::Serving:
        break;
    }
    return {};
}

std::optional<QImage> SvgRasterizer::render(QSize pixels) {
    // A refusal can take librsvg seconds: it is not asked again for the job's other sizes.
    if (m_refusal || !m_child || !images::withinDecodeLimits(pixels))
        return std::nullopt;
    for (;;) {
        std::optional<QString> refused;
        std::optional<QImage> image = m_child->render(pixels, refused);
        if (refused) {
            log::line(QStringLiteral("librsvg refused to draw %1: %2").arg(m_label, *refused));
            m_refusal = L("reason_drawing_refused_librsvg_says").arg(refused->trimmed());
            return std::nullopt;
        }
        if (image || m_child->state() == images::SvgRenderChild::State::Serving)
            return image; // drawn, or not at this size
        // The process ended: out of memory, the same size again in a larger share; ended from outside, again in a
        // new process; else the drawing fails.
        QString whyNot;
        const bool retry = startsAgain();
        if (retry && start(whyNot))
            continue;
        m_refusal = retry ? whyNot : whyEnded();
        return std::nullopt;
    }
}

} // namespace kv
