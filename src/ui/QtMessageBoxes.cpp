/*
 * Shows a MessageBoxes request as a modal QMessageBox over m_parent and maps the button pressed
 * back to an Answer.
 */
#include "ui/QtMessageBoxes.h"

#include <QMessageBox>

MessageBoxes::Answer QtMessageBoxes::show(const Request &request)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(request.title);
    // Paths and names in a message are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.icon) {
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (request.buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default answer other than Yes makes No the default button.
        box.setDefaultButton(request.defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                                                  : QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int chosen = box.exec();
    // Yes and No map across; every other result, the Ok button included, is reported as Ok.
    if (chosen == QMessageBox::Yes)
        return Answer::Yes;
    if (chosen == QMessageBox::No)
        return Answer::No;
    return Answer::Ok;
}
