#pragma once

#include <optional>
#include <utility>

// The stretch of the time axis the operator zoomed the chart to, in minutes
// as the chart places readings. It lies within the span of the readings
// shown ("whole"): given a whole that moved (a new reading, another window
// of records), it is shifted and cut back into it, and it ends once it spans
// the whole again. Zooming out never goes past the whole; zooming in stops at
// MinSpanMinutes, the day log's times being whole minutes.
class TimeZoom
{
public:
    using Span = std::pair<double, double>;

    static constexpr double MinSpanMinutes = 2;

    bool active() const { return m_view.has_value(); }
    // What the axis shows of `whole`.
    Span range(const Span &whole) const;

    // Zooms by `factor` (below 1 closer, above 1 farther) keeping the place
    // `at` where it is on the axis.
    void zoom(const Span &whole, double at, double factor);
    // Moves the stretch by `minutes` (later when positive), up to the ends.
    void pan(const Span &whole, double minutes);
    void reset() { m_view.reset(); }

private:
    // `view` within `whole`, or none when it spans all of it.
    static std::optional<Span> fitted(Span view, const Span &whole);

    std::optional<Span> m_view;
};
