// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace kv::vtracer {

namespace {

// Gives nullopt both for a text toInt cannot read and for a value outside the inclusive bounds, so
// "9" for --color_precision (1 to 8) is refused just like "abc".
std::optional<int> integerIn(const QString &text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// arg(value, option, range) fills %1, %2 and %3 in that order, so the refused value is quoted
// first and the option name follows.
QString rangeError(const QString &option, const QString &value, const QString &range) {
    return QStringLiteral("invalid value \"%1\" for %2 (expected %3)").arg(value, option, range);
}

// One row per integer option: the TraceOptions member it sets, reached through a pointer to
// member, and its inclusive bounds.
struct IntegerOption {
    const char *name;
    int TraceOptions::*field;
    int low, high;
};

// Searched before the other option names. Any option given twice keeps its last value, because
// each occurrence simply overwrites the field.
const IntegerOption kIntegerOptions[] = {
    {"--filter_speckle", &TraceOptions::filterSpeckle, 0, 128},
    {"--color_precision", &TraceOptions::colorPrecision, 1, 8},
    {"--gradient_step", &TraceOptions::gradientStep, 0, 255},
    {"--corner_threshold", &TraceOptions::cornerThreshold, 0, 180},
    {"--splice_threshold", &TraceOptions::spliceThreshold, 0, 180},
    {"--path_precision", &TraceOptions::pathPrecision, 0, 8},
};

} // namespace

QString usageText() {
    return QStringLiteral(
        "usage: vtracer --input FILE --output FILE.svg [options]\n"
        "  --filter_speckle N     merge patches smaller than N x N pixels into their surroundings (0-128)\n"
        "  --color_precision N    significant bits per colour channel (1-8)\n"
        "  --gradient_step N      colours closer than N (per channel) share a layer (0-255)\n"
        "  --mode spline|polygon  smooth curves, or straight segments\n"
        "  --hierarchical stacked|cutout  layers drawn over each other, or cut apart\n"
        "  --corner_threshold D   angle in degrees above which a turn stays a corner (0-180)\n"
        "  --segment_length L     polygon mode: vertices closer than L/20 pixels to a straight line go\n"
        "  --splice_threshold D   how far (in degrees) curves may be joined into one (0-180)\n"
        "  --path_precision N     decimals of the coordinates written (0-8)\n");
}

std::variant<CommandLine, QString> parseCommandLine(const QStringList &arguments) {
    CommandLine line;
    // Arguments are taken as strict name/value pairs, so a value that itself begins with "--" is
    // still read as a value: "--mode --input" sets no input and is refused as a mode.
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        if (!name.startsWith(QLatin1String("--")))
            return QStringLiteral("unexpected argument \"%1\"").arg(name);
        // A name that ends the list has no value to pair with.
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 needs a value").arg(name);
        const QString &value = arguments.at(i + 1);
        TraceOptions &o = line.options;
        const auto integer =
            std::find_if(std::begin(kIntegerOptions), std::end(kIntegerOptions),
                         [&](const IntegerOption &option) { return name == QLatin1String(option.name); });
        if (integer != std::end(kIntegerOptions)) {
            const auto v = integerIn(value, integer->low, integer->high);
            if (!v)
                return rangeError(name, value, QStringLiteral("%1 to %2").arg(integer->low).arg(integer->high));
            // Writes through the member pointer: "--path_precision 3" sets options.pathPrecision
            // to 3.
            o.*(integer->field) = *v;
        } else if (name == QLatin1String("--input")) {
            line.input = value;
        } else if (name == QLatin1String("--output")) {
            line.output = value;
        } else if (name == QLatin1String("--mode")) {
            if (value == QLatin1String("spline"))
                o.mode = TraceMode::Spline;
            else if (value == QLatin1String("polygon"))
                o.mode = TraceMode::Polygon;
            else
                return rangeError(name, value, QStringLiteral("spline or polygon"));
        } else if (name == QLatin1String("--hierarchical")) {
            if (value == QLatin1String("stacked"))
                o.hierarchy = Hierarchy::Stacked;
            else if (value == QLatin1String("cutout"))
                o.hierarchy = Hierarchy::Cutout;
            else
                return rangeError(name, value, QStringLiteral("stacked or cutout"));
        } else if (name == QLatin1String("--segment_length")) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // Infinite and NaN results are refused along with values outside 0 to 1000.
            if (!ok || !std::isfinite(v) || v < 0 || v > 1000)
                return rangeError(name, value, QStringLiteral("a number from 0 to 1000"));
            o.segmentLength = v;
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(name);
        }
    }
    // These are checked only after every pair has been read, so a bad option is reported before a
    // missing --input or --output.
    if (line.input.isEmpty())
        return QStringLiteral("--input is required");
    if (line.output.isEmpty())
        return QStringLiteral("--output is required");
    // Any option that was not given keeps the default of TraceOptions.
    return line;
}

} // namespace kv::vtracer
