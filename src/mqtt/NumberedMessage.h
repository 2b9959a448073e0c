#pragma once

#include <QByteArray>

// A message the outbox numbers, such as an alarm event, as the subscribers
// get it: the JSON object it was given with its seq as the last member,
//
//   {"time":"2026-12-13T14:05:10+01:00","source":"V01",...,"seq":17}
//
// so that, as with the readings, a subscriber can drop one that came twice
// and see one that is missing.
namespace NumberedMessage {

// `object` unchanged when it is not a JSON object's text.
QByteArray json(const QByteArray &object, qint64 seq);

} // namespace NumberedMessage
