/*
 * Checks the ellipse stroker's pixels against JUCE's own drawing, against itself and against an
 * untouched background. A table of rings feeds the first two tests: each is drawn through one
 * helper, and the resulting images are compared by total alpha and by the worst channel
 * difference. The reuse test demands identical bytes from a used and a new stroker, while the last
 * test uses its own table of inputs that must leave the image unchanged.
 */
#include "kit/EllipseStroke.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

constexpr int width = 120, height = 80, margin = 10;

// One case to draw. The radii run to the middle of the stroke, so the ink reaches half the
// thickness further out: radius 30 with thickness 2.5 ends at 31.25.
struct Ring
{
    const char* name;
    juce::Point<float> centre;
    float rx, ry, thickness;
    juce::Colour colour;
};

const juce::Colour white = juce::Colours::white, tone = juce::Colour (0xfff3e7d8).withAlpha (0.55f);

// The young ripple has no inner ellipse because half its thickness, 1.25, exceeds its vertical
// radius of 0.93. The last two rings cross the image's edges: the first of them spans x from about
// -23 to 39, so its left part must be clipped.
const Ring rings[] {
    { "round", { 60.0f, 40.0f }, 30.0f, 30.0f, 1.5f, white },
    { "ripple, wide stroke", { 60.0f, 40.0f }, 56.0f, 17.36f, 2.5f, white },
    { "ripple, thin stroke", { 60.0f, 40.0f }, 56.0f, 17.36f, 1.0f, tone },
    { "young ripple without an inner ellipse", { 60.0f, 40.0f }, 3.0f, 0.93f, 2.5f, white },
    { "thin 1 px", { 60.0f, 40.0f }, 20.0f, 12.0f, 1.0f, white },
    { "thick 2.5 px", { 60.0f, 40.0f }, 12.0f, 9.0f, 2.5f, white },
    { "fractional centre", { 57.37f, 38.81f }, 24.6f, 7.63f, 1.3f, white },
    { "out at the left and bottom", { 8.0f, 70.0f }, 30.0f, 20.0f, 2.5f, white },
    { "out at the top and right", { 115.3f, 4.6f }, 40.0f, 12.4f, 1.0f, white },
};

// Cleared to transparent, which the alpha sums and the border check rely on.
juce::Image blank (int w = width, int h = height) { return { juce::Image::ARGB, w, h, true, juce::SoftwareImageType() }; }

void strokeInto (zt::EllipseStroke& stroke, juce::Image& image, const Ring& r)
{
    stroke.stroke ({ image, juce::Image::BitmapData::readWrite }, r.centre, r.rx, r.ry, r.thickness, r.colour);
}

// drawEllipse centres its line on the rectangle's edge, so a rectangle of twice the radii gives
// the same ring.
juce::Image byJuce (const Ring& r)
{
    auto image = blank();
    juce::Graphics g (image);
    g.setColour (r.colour);
    g.drawEllipse (juce::Rectangle<float> (2.0f * r.rx, 2.0f * r.ry).withCentre (r.centre), r.thickness);
    return image;
}

double alphaSum (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum;
}

/** The largest difference of any premultiplied channel at any pixel. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Raw bytes are compared because getPixelAt would undo the premultiplication and magnify
    // rounding at faint edges. Both images must be four-byte ARGB, and b at least as large as a.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            for (int c = 0; c < 4; ++c)
                largest = juce::jmax (largest, std::abs ((int) pa.getPixelPointer (x, y)[c] - (int) pb.getPixelPointer (x, y)[c]));
    return largest;
}

bool borderUntouched (const juce::Image& framed)
{
    for (int y = 0; y < framed.getHeight(); ++y)
        for (int x = 0; x < framed.getWidth(); ++x)
            if (! juce::Rectangle<int> (margin, margin, width, height).contains (x, y) && framed.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (EllipseStrokeKit, CoversWhatJucesStrokeCovers)
{
    // A flat ring between two ellipses is up to 9 % of its width off a true stroke at its
    // shoulders (0.2 px of 2.5 px), and JUCE's flattened polygon is itself some 9 % off at the
    // edges of a round ring, whose ellipses are exact: a pixel may differ by a fifth of full.
    constexpr int bound = 51;
    zt::EllipseStroke stroke;
    for (const auto& r : rings)
    {
        // Drawn into a window of a larger image, to see that nothing lands beyond it.
        auto framed = blank (width + 2 * margin, height + 2 * margin);
        // The clipped image shares its pixels with the frame, so a write up to 10 pixels past the
        // window shows in the margin.
        auto window = framed.getClippedImage ({ margin, margin, width, height });
        strokeInto (stroke, window, r);
        const auto reference = byJuce (r);

        // Catches a stroke slightly too thin or too heavy all round, which the per-pixel bound
        // would let pass.
        EXPECT_NEAR (alphaSum (window) / alphaSum (reference), 1.0, 0.02) << r.name;
        EXPECT_LE (largestDifference (window, reference), bound) << r.name;
        EXPECT_TRUE (borderUntouched (framed)) << r.name;
    }
}

TEST (EllipseStrokeKit, StrokesAreIndependentOfTheOnesBefore)
{
    // The coverage buffer is kept between strokes, also into images of other widths.
    zt::EllipseStroke shared;
    auto narrow = blank (40, 30);
    // Spans x from -5 to 45 in an image 40 wide, so the kept buffer has met clipping on both sides
    // before the wider images.
    strokeInto (shared, narrow, { "narrow", { 20.0f, 15.0f }, 25.0f, 8.0f, 2.5f, white });
    for (const auto& r : rings)
    {
        auto again = blank(), fresh = blank();
        strokeInto (shared, again, r);
        zt::EllipseStroke first;
        strokeInto (first, fresh, r);
        EXPECT_EQ (largestDifference (again, fresh), 0) << r.name;
    }
}

TEST (EllipseStrokeKit, DrawsNothingTransparentWithoutThicknessOrWithoutAPlace)
{
    const Ring nothing[] {
        { "transparent", { 60.0f, 40.0f }, 30.0f, 10.0f, 2.5f, juce::Colours::transparentWhite },
        { "zero thickness", { 60.0f, 40.0f }, 30.0f, 10.0f, 0.0f, white },
        { "negative thickness", { 60.0f, 40.0f }, 30.0f, 10.0f, -1.0f, white },
        { "entirely outside", { -40.0f, 40.0f }, 30.0f, 10.0f, 2.5f, white },
        { "a centre that is not a number", { std::numeric_limits<float>::quiet_NaN(), 40.0f }, 30.0f, 10.0f, 2.5f, white },
        { "radii that are not numbers", { 60.0f, 40.0f }, std::numeric_limits<float>::quiet_NaN(), 10.0f, 2.5f, white },
    };
    zt::EllipseStroke stroke;
    for (const auto& r : nothing)
    {
        auto image = blank();
        image.clear (image.getBounds(), juce::Colour (0xff203040));
        // A plain Image copy would share the pixels and always compare equal.
        const auto before = image.createCopy();
        strokeInto (stroke, image, r);
        EXPECT_EQ (largestDifference (image, before), 0) << r.name;
    }
}

} // namespace
