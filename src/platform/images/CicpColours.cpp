// SPDX-License-Identifier: MIT
#include "platform/images/CicpColours.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <memory>

#include <lcms2.h>

namespace kv::images {
namespace {

struct Chromaticity {
    double x;
    double y;
};

constexpr Chromaticity d65{0.3127, 0.3290};
constexpr Chromaticity illuminantC{0.310, 0.316};

// The colour primaries a profile states, by their codes (ITU-T H.273). SMPTE ST 428's are left out: they are the
// CIE XYZ axes themselves, whose blue point (0, 0) has no luminance a colourant can be worked out from.
struct Primaries {
    int code;
    const char* name;
    Chromaticity red;
    Chromaticity green;
    Chromaticity blue;
    Chromaticity white;
};

constexpr Primaries knownPrimaries[] = {
    {1, "BT.709", {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, d65},
    {4, "BT.470 System M", {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, illuminantC},
    {5, "BT.470 System B, G", {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, d65},
    {6, "SMPTE 170M", {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, d65},
    {7, "SMPTE 240M", {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, d65},
    {8, "Generic film", {0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}, illuminantC},
    {9, "BT.2020", {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, d65},
    {11, "DCI-P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}},
    {12, "Display P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, d65},
    {22, "EBU Tech. 3213", {0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}, d65},
};

// The transfers of standard range a profile's curve states exactly, as Little CMS's parametric curves: type 1
// is a plain power, type 4 a power over an offset with a straight part near black (parameters: the power, then
// the scale and offset of the power's part, the slope of the straight part and where the power's part starts).
// The curves decode stored values into light; the video curves (BT.709 and the ones defined as the same) by
// inverting the curve the codes say the values were coded with.
struct Transfer {
    int code;
    const char* name;
    int type;
    const double* parameters;
};

constexpr double videoCurve[] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
constexpr double srgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
// SMPTE 240M codes light L as 1.1115 L^0.45 - 0.1115 down to L = 0.0228, as 4 L below (where V = 0.0912).
constexpr double smpte240mCurve[] = {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 4 * 0.0228};
constexpr double gamma22[] = {2.2};
constexpr double gamma28[] = {2.8};
constexpr double linear[] = {1.0};

constexpr Transfer knownTransfers[] = {
    {1, "BT.709 curve", 4, videoCurve},
    {4, "gamma 2.2", 1, gamma22},
    {5, "gamma 2.8", 1, gamma28},
    {6, "BT.601 curve", 4, videoCurve},
    {7, "SMPTE 240M curve", 4, smpte240mCurve},
    {8, "linear", 1, linear},
    {13, "sRGB curve", 4, srgbCurve},
    {14, "BT.2020 curve", 4, videoCurve},
    {15, "BT.2020 curve", 4, videoCurve},
};

template <typename Known, std::size_t count>
const Known* withCode(const Known (&known)[count], int code) {
    const Known* found =
        std::find_if(std::begin(known), std::end(known), [code](const Known& k) { return k.code == code; });
    return found == std::end(known) ? nullptr : found;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct CurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct TextFreer {
    void operator()(cmsMLU* text) const { cmsMLUfree(text); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

cmsCIExyY pointOf(Chromaticity chromaticity) {
    return {chromaticity.x, chromaticity.y, 1.0};
}

bool describe(void* profile, const QByteArray& description) {
    const std::unique_ptr<cmsMLU, TextFreer> text(cmsMLUalloc(nullptr, 1));
    return text && cmsMLUsetASCII(text.get(), "en", "US", description.constData())
           && cmsWriteTag(profile, cmsSigProfileDescriptionTag, text.get());
}

// The header's creation date, set to one fixed day: a picture converted twice comes out the same.
void setFixedDate(QByteArray& icc) {
    constexpr quint16 date[6] = {2000, 1, 1, 0, 0, 0}; // year, month, day, hours, minutes, seconds
    constexpr int dateAt = 24;
    if (icc.size() < dateAt + int(sizeof date))
        return;
    for (int i = 0; i < 6; ++i)
        qToBigEndian(date[i], icc.data() + dateAt + 2 * i);
}

} // namespace

std::optional<CicpCodes> CicpCodes::of(const QByteArray& chunk) {
    if (chunk.size() != 4)
        return std::nullopt;
    return CicpCodes{uchar(chunk.at(0)), uchar(chunk.at(1)), uchar(chunk.at(2)), chunk.at(3) == 1, chunk.at(3) == 0};
}

QByteArray iccProfileOfCicp(const QByteArray& chunk) {
    const std::optional<CicpCodes> codes = CicpCodes::of(chunk);
    if (!codes || !codes->describesPngValues())
        return {};
    const Primaries* primaries = withCode(knownPrimaries, codes->primaries);
    const Transfer* transfer = withCode(knownTransfers, codes->transfer);
    if (!primaries || !transfer)
        return {};
    const std::unique_ptr<cmsToneCurve, CurveFreer> curve(
        cmsBuildParametricToneCurve(nullptr, transfer->type, transfer->parameters));
    if (!curve)
        return {};
    const cmsCIExyY white = pointOf(primaries->white);
    const cmsCIExyYTRIPLE colourants{pointOf(primaries->red), pointOf(primaries->green), pointOf(primaries->blue)};
    cmsToneCurve* const curves[3] = {curve.get(), curve.get(), curve.get()};
    const Profile profile(cmsCreateRGBProfile(&white, &colourants, curves));
    if (!profile || !describe(profile.get(), QByteArray(primaries->name) + ", " + transfer->name))
        return {};
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size))
        return {};
    icc.resize(qsizetype(size));
    setFixedDate(icc);
    return icc;
}

bool cicpDecides(const QByteArray& chunk) {
    const std::optional<CicpCodes> codes = CicpCodes::of(chunk);
    if (!codes || !codes->describesPngValues() || !codes->codesDefined())
        return false;
    return codes->highDynamicRange() || !iccProfileOfCicp(chunk).isEmpty();
}

} // namespace kv::images
