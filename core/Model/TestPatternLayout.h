#pragma once

#include "Model/Geometry.h"

#include <QString>

#include <array>
#include <vector>

namespace vorlane {

// The geometry of the calibration test pattern that an output window shows while
// screens and projectors are aligned: grid, aspect frames, centre circle with
// logo, Siemens stars, corner marks, fine-line fields, font samples, colour bars,
// grey wedge and info line. Everything follows from the picture size alone, in
// device pixels with the origin at the top left and y down, so the same pattern,
// scaled, appears on every screen. Draws nothing.
struct TestPatternLayout {
    struct AspectRatio {
        const char* name;
        double ratio; // width / height
    };
    struct GridLines {
        std::vector<double> x;
        std::vector<double> y;
        friend bool operator==(const GridLines&, const GridLines&) = default;
    };
    struct FineLineField {
        Rect rect;
        double lineWidth = 1.0; // device pixels
        bool isVertical = true;
        friend bool operator==(const FineLineField&, const FineLineField&) = default;
    };

    static constexpr std::array<double, 11> grayLevels{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
    static constexpr double nearBlack = 0.02;
    static constexpr double nearWhite = 0.98;
    static constexpr std::array<AspectRatio, 3> aspectRatios{{{"16:9", 16.0 / 9.0}, {"16:10", 1.6}, {"4:3", 4.0 / 3.0}}};
    static constexpr int siemensSpokes = 36;

    Size size; // W × H in device pixels

    Point center() const;
    double circleRadius() const; // r = 0.42 · min(W, H)
    double cornerInset() const;
    double siemensRadius() const; // of each corner star
    double centerSiemensRadius() const;
    Rect logoRect() const;
    Rect colorBarsRect() const;
    Rect grayWedgeRect() const;
    // One column of grayWedgeRect per grey level, left to right.
    std::vector<Rect> grayFields() const;
    // Nine lines per axis at tenths of the picture.
    GridLines majorGrid() const;
    // Lines at fiftieths, without those that coincide with a major line.
    GridLines minorGrid() const;
    // Top left, top right, bottom right, bottom left; the corner index below is
    // the position in this list.
    std::array<Point, 4> corners() const;
    // Direction from a corner into the picture, ±1 per axis. Corner indexes are
    // 0…3 (checked in debug builds; 0 otherwise), as for the two centres below.
    Point inward(int corner) const;
    Point digitCenter(int corner) const;
    Point siemensCenter(int corner) const;
    // 36 filled wedges of 5° each, starting every 10° and growing clockwise on a
    // y-down screen; each is the centre and two points on the rim.
    static std::vector<std::array<Point, 3>> siemensWedges(Point center, double radius);
    // The largest centred rectangle of that width-to-height ratio; the zero
    // rectangle when the picture has no positive width and height.
    Rect aspectFrame(double ratio) const;
    // Two squares left of the circle with 1-pixel lines and two right of it with
    // 2-pixel lines, vertical lines above and horizontal ones below.
    std::array<FineLineField, 4> fineLineFields() const;
    // 8, 10, 12, 16, 24, 32 at a 1080-pixel-high picture, scaled with the picture
    // but never below half of that.
    std::array<double, 6> fontSizes() const;
    Point fontSampleCenter() const;
    Point infoLineCenter() const;
    // count columns of equal width cutting rect from left to right; none for a
    // count of 0 or below.
    static std::vector<Rect> split(const Rect& rect, int count);

    friend bool operator==(const TestPatternLayout&, const TestPatternLayout&) = default;
};

// One segment of a multi-segment surface as the test pattern names it.
struct TestPatternSegment {
    int number = 1; // 1-based position in the surface
    QString name; // may be empty
    Rect region; // unit coordinates of the pictured area

    // "2", or "2 · Name" when the segment has a name.
    QString title() const;
    // The region scaled to a picture of that size.
    Rect frame(Size in) const;

    friend bool operator==(const TestPatternSegment&, const TestPatternSegment&) = default;
};

} // namespace vorlane
