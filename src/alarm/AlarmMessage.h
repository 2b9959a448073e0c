#pragma once

#include "alarm/AlarmEvent.h"
#include "alarm/AlarmSummary.h"

#include <QByteArray>
#include <vector>

// What the plant's subscribers are told of the alarms, JSON in UTF-8, with
// times, strings and numbers written as the reading messages write them
// (ClockFormats::withOffset, JsonText). A value or limit that is not there is
// null.
namespace AlarmMessage {

// The retained "<topic>/alarms" payload: every alarm that is active or not
// yet acknowledged, as the engine lists them; "[]" when all are normal.
//
//   [{"source":"V01","condition":"High","state":"active unacknowledged",
//     "since":"2026-12-13T14:05:10+01:00","value":81.2,"limit":80}]
//
// An alarm back to normal has no place in it and is left out.
QByteArray alarms(const std::vector<AlarmSummary> &alarms);

// The "<topic>/alarms/events" payload for one change of one alarm:
//
//   {"time":"2026-12-13T14:05:10+01:00","source":"V01","condition":"High",
//    "event":"active","value":81.2,"limit":80}
QByteArray event(const AlarmEvent &event);

} // namespace AlarmMessage
