#pragma once

namespace velunde
{

/** A source's audio as the signal code reads it: two channels of the same length, recorded at
    a rate. The owner keeps the samples alive while it is read. */
struct SampleView
{
    const float* left;
    const float* right;
    int length;
    double rate;
};

} // namespace velunde
