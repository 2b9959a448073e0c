#pragma once

#include "core/MessageBoxes.h"

class QWidget;

// The real boxes, modal over the given window.
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    Answer show(const Request &request) override;

private:
    QWidget *m_parent = nullptr;
};
