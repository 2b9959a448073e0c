#pragma once

#include <QString>
#include <utility>

// The name of one thing a part of the program says on the status line: a
// detail of the tooltip, or a problem held there. Each part declares its own
// keys beside itself, named after the part and the thing ("PanelLink.port"),
// so that a part added later needs no change below it; two keys with one
// name are one key. Whoever assembles the program tells the status line in
// which order the keys read (StatusLine::setOrder).
class StatusKey
{
public:
    explicit StatusKey(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }

    friend bool operator==(const StatusKey &a, const StatusKey &b) { return a.m_name == b.m_name; }
    friend bool operator<(const StatusKey &a, const StatusKey &b) { return a.m_name < b.m_name; }

private:
    QString m_name;
};
