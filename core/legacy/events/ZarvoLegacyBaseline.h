// The baseline span search of the legacy detections: one channel's samples above a level, each stretch
// widened by kBaselineSpanMargin readings on both sides, are left out of its mean.
#pragma once

namespace ZarvoLegacy
{
constexpr int kBaselineSpanMargin = 6;

// The integer mean of channel's samples (interleaved by channels, readings of them) outside the spans
// above level; the mean of all without a span, 0 when nothing is left.
long long BaselineOutsideSpans(const short* samples, int readings, int channels, int channel, long long level);
} // namespace ZarvoLegacy
