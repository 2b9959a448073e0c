#pragma once

#include <QString>

// The program's few message boxes go through this, so tests can answer them.
class MessageBoxes
{
public:
    enum class Icon
    {
        Exclamation,
        Question,
        Critical
    };
    enum class Buttons
    {
        Ok,
        YesNo
    };
    enum class Answer
    {
        Ok,
        Yes,
        No
    };

    struct Request
    {
        QString text;
        QString title;
        Icon icon = Icon::Exclamation;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
    };

    virtual ~MessageBoxes() = default;
    virtual Answer show(const Request &request) = 0;

    // Something the operator asked to be saved was not: `title` ("Image not
    // saved") and why.
    void notSaved(const QString &title, const QString &reason)
    {
        Request box;
        box.title = title;
        box.text = reason;
        box.icon = Icon::Critical;
        show(box);
    }
};
