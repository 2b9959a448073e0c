#pragma once

#include "core/MessageBoxes.h"

#include <QList>

// Answers every box with a preset answer and remembers what was asked.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    Answer show(const Request &request) override
    {
        m_asked.append(request);
        return m_answer;
    }

    void answerWith(Answer answer) { m_answer = answer; }
    const QList<Request> &asked() const { return m_asked; }

private:
    Answer m_answer = Answer::No;
    QList<Request> m_asked;
};
