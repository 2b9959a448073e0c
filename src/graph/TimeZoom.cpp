#include "graph/TimeZoom.h"

#include <algorithm>
#include <cmath>

std::optional<TimeZoom::Span> TimeZoom::fitted(Span view, const Span &whole)
{
    const double wholeSpan = whole.second - whole.first;
    double span = view.second - view.first;
    if (!(span > 0) || !std::isfinite(span) || span >= wholeSpan)
        return std::nullopt;
    span = std::max(span, std::min(MinSpanMinutes, wholeSpan));
    if (span >= wholeSpan)
        return std::nullopt;
    // Kept whole where it fits: shifted back inside rather than cut.
    const double from = std::clamp(view.first, whole.first, whole.second - span);
    return Span{from, from + span};
}

TimeZoom::Span TimeZoom::range(const Span &whole) const
{
    if (!m_view)
        return whole;
    return fitted(*m_view, whole).value_or(whole);
}

void TimeZoom::zoom(const Span &whole, double at, double factor)
{
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(at))
        return;
    const Span now = range(whole);
    at = std::clamp(at, now.first, now.second);
    const double span = now.second - now.first;
    // Never closer than the least span: zooming in there changes nothing,
    // rather than sliding the stretch away from the pointer.
    const double wanted = std::max(span * factor, std::min(MinSpanMinutes, span));
    const double ratio = wanted / span;
    m_view = fitted({at - (at - now.first) * ratio, at + (now.second - at) * ratio}, whole);
}

void TimeZoom::pan(const Span &whole, double minutes)
{
    if (!m_view || !std::isfinite(minutes))
        return;
    const Span now = range(whole);
    m_view = fitted({now.first + minutes, now.second + minutes}, whole);
}
