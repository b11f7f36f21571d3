#pragma once

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <vector>

namespace zt
{

/** Anti-aliased strokes of axis-aligned ellipses, written straight into the pixels of an ARGB
    image. A stroked path of a flat ellipse gives JUCE's edge table hundreds of edge points
    per scanline along its nearly level top and bottom; here each pixel row costs a few square
    roots and one blend per pixel the line covers. Keeps its coverage buffer between calls. */
class EllipseStroke
{
public:
    /** Strokes the ellipse of radii (rx, ry) around centre with a line `thickness` wide, all in
        the image's pixels, clipped to the image. The pixels must be a premultiplied ARGB image's,
        opened for writing. */
    void stroke (const juce::Image::BitmapData& pixels, juce::Point<float> centre, float rx, float ry,
                 float thickness, juce::Colour colour);

private:
    /** Sub-rows sampled in each pixel row; along a row the coverage is exact. */
    static constexpr int subRows = 8;

    struct Shape;
    struct Touched
    {
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    };

    void addSpan (float from, float to, Touched&);
    void strokeRow (const juce::Image::BitmapData&, const Shape&, int y, juce::PixelARGB colour);
    void blendAndClear (const juce::Image::BitmapData&, int y, Touched, juce::PixelARGB colour);

    /** Differences of coverage from one pixel to the next, so that a span costs four additions
        however long it is; zero outside the row being drawn. */
    std::vector<float> steps;
};

} // namespace zt
