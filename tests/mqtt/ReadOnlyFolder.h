#pragma once

#include <QFile>
#include <QString>
#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

// A folder that nothing can be written into until undo() (or the end of the
// scope). Root writes through any permission, so for root the folder is
// mounted on itself, read-only (the folder is then "Read-only file system");
// for other users its permissions are taken away (r-x). ok() is false, with
// why(), where neither can be done (root without the right to mount).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path))
    {
        const QByteArray name = QFile::encodeName(m_path);
        if (::geteuid() != 0) {
            m_permissions = QFile::permissions(m_path);
            m_done = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup |
                                                       QFile::ReadOther | QFile::ExeOther);
            if (!m_done)
                m_why = QStringLiteral("cannot change the permissions of ") + m_path;
            return;
        }
        if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_why = QStringLiteral("cannot mount: ") + qt_error_string(errno);
            return;
        }
        m_mounted = true;
        if (::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0) {
            m_why = QStringLiteral("cannot mount read-only: ") + qt_error_string(errno);
            undo();
            return;
        }
        m_done = true;
    }
    ~ReadOnlyFolder() { undo(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return m_done; }
    QString why() const { return m_why; }

    void undo()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else if (m_done)
            QFile::setPermissions(m_path, m_permissions);
        m_mounted = false;
        m_done = false;
    }

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_mounted = false;
    bool m_done = false;
    QString m_why;
};
