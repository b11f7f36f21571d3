#include "kit/EllipseStroke.h"

namespace zt
{

/** The stroke as the region between an outer and an inner ellipse, in image pixels. */
struct EllipseStroke::Shape
{
    float cx, cy, outerX, outerY, innerX, innerY;
    bool hollow;

    /** Half the width of the outer or inner ellipse at a height dy from the centre; 0 outside it. */
    float outerHalf (float dy) const noexcept { return halfWidth (outerX, outerY, dy); }
    float innerHalf (float dy) const noexcept { return hollow ? halfWidth (innerX, innerY, dy) : 0.0f; }

    static float halfWidth (float rx, float ry, float dy) noexcept
    {
        const auto q = ry * ry - dy * dy;
        return q > 0.0f ? rx / ry * std::sqrt (q) : 0.0f;
    }
};

namespace
{
/** How much longer the ellipse is than pi (rx + ry), after Ramanujan. Between two ellipses a
    half thickness apart a flat ring is thinner at its shoulders than a stroke of that width;
    widening it by this ratio gives it a stroke's area and so its brightness. */
float perimeterRatio (float rx, float ry)
{
    if (! (rx + ry > 0.0f))
        return 1.0f;
    const auto l = (rx - ry) / (rx + ry), l2 = 3.0f * l * l;
    return 1.0f + l2 / (10.0f + std::sqrt (4.0f - l2));
}
} // namespace

void EllipseStroke::stroke (const juce::Image::BitmapData& pixels, juce::Point<float> centre, float rx, float ry,
                            float thickness, juce::Colour colour)
{
    jassert (pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == (int) sizeof (juce::PixelARGB));
    if (colour.isTransparent() || ! (thickness > 0.0f) || pixels.pixelFormat != juce::Image::ARGB
        || ! std::isfinite (centre.x) || ! std::isfinite (centre.y))
        return;

    const auto half = 0.5f * thickness * perimeterRatio (juce::jmax (rx, 0.0f), juce::jmax (ry, 0.0f));
    const auto innerX = rx - half, innerY = ry - half;
    const Shape shape { centre.x, centre.y, rx + half, ry + half, innerX, innerY, innerX > 0.0f && innerY > 0.0f };
    if (! (shape.outerX > 0.0f && shape.outerY > 0.0f))
        return;

    steps.resize ((size_t) pixels.width + 2, 0.0f);
    const auto rows = (float) pixels.height;
    const auto top = (int) juce::jlimit (0.0f, rows, std::floor (shape.cy - shape.outerY));
    const auto bottom = (int) juce::jlimit (0.0f, rows, std::ceil (shape.cy + shape.outerY));
    const auto premultiplied = colour.getPixelARGB();
    for (int y = top; y < bottom; ++y)
        strokeRow (pixels, shape, y, premultiplied);
}

void EllipseStroke::strokeRow (const juce::Image::BitmapData& pixels, const Shape& s, int y, juce::PixelARGB colour)
{
    // The left and right halves are kept apart, so that the hollow middle of a wide ring is never visited.
    Touched left, right;
    for (int k = 0; k < subRows; ++k)
    {
        const auto dy = (float) y + ((float) k + 0.5f) / (float) subRows - s.cy;
        const auto outer = s.outerHalf (dy);
        if (outer <= 0.0f)
            continue;
        const auto inner = s.innerHalf (dy);
        addSpan (s.cx - outer, s.cx - inner, left);
        addSpan (s.cx + inner, s.cx + outer, right);
    }

    if (right.lo <= left.hi + 1)
        blendAndClear (pixels, y, { juce::jmin (left.lo, right.lo), juce::jmax (left.hi, right.hi) }, colour);
    else
    {
        blendAndClear (pixels, y, left, colour);
        blendAndClear (pixels, y, right, colour);
    }
}

void EllipseStroke::addSpan (float from, float to, Touched& touched)
{
    const auto width = (float) steps.size() - 2.0f;
    from = juce::jmax (from, 0.0f);
    to = juce::jmin (to, width);
    if (! (to > from))
        return;

    // The ends cover their pixels in part; every pixel between them is covered whole.
    constexpr auto weight = 1.0f / (float) subRows;
    const auto first = (int) from, last = (int) to;
    const auto head = ((float) first + 1.0f - from) * weight, tail = (to - (float) last) * weight;
    auto* d = steps.data();
    if (first == last)
    {
        d[first] += head + tail - weight;
        d[first + 1] -= head + tail - weight;
    }
    else
    {
        d[first] += head;
        d[first + 1] += weight - head;
        d[last] += tail - weight;
        d[last + 1] -= tail;
    }
    touched.lo = juce::jmin (touched.lo, first);
    touched.hi = juce::jmax (touched.hi, last);
}

void EllipseStroke::blendAndClear (const juce::Image::BitmapData& pixels, int y, Touched touched, juce::PixelARGB colour)
{
    if (touched.lo > touched.hi)
        return;

    auto* d = steps.data();
    auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
    const auto end = juce::jmin (touched.hi, pixels.width - 1);
    auto coverage = 0.0f;
    for (int x = touched.lo; x <= end; ++x)
    {
        coverage += d[x];
        d[x] = 0.0f;
        const auto level = (int) (coverage * 255.0f + 0.5f);
        if (level >= 255)
            line[x].blend (colour);
        else if (level > 0)
            line[x].blend (colour, (juce::uint32) level);
    }
    for (int x = end + 1; x <= touched.hi; ++x)
        d[x] = 0.0f;
    d[touched.hi + 1] = 0.0f;
}

} // namespace zt
