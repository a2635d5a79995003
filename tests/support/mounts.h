#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#include <unistd.h>
#endif

// A real file-system condition over a folder for as long as the object lives: a tiny tmpfs (a
// disk that fills up) or a read-only bind mount of the folder itself. Needs root; ok() says
// whether it took, so a test can skip with the reason.
class TestMount {
public:
    static TestMount tmpfs(const QString& dir, const QByteArray& size) {
        TestMount m(dir);
#if defined(Q_OS_LINUX)
        const QByteArray opts = "size=" + size + ",mode=0755";
        m.m_ok = ::mount("tmpfs", m.m_path.constData(), "tmpfs", 0, opts.constData()) == 0;
#endif
        m.reenter();
        return m;
    }
    static TestMount readOnly(const QString& dir) {
        TestMount m(dir);
#if defined(Q_OS_LINUX)
        const char* p = m.m_path.constData();
        m.m_ok = ::mount(p, p, nullptr, MS_BIND, nullptr) == 0;
        if (m.m_ok &&
            ::mount(nullptr, p, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(p, MNT_DETACH);
            m.m_ok = false;
        }
#endif
        m.reenter();
        return m;
    }
    TestMount(TestMount&& o) noexcept : m_path(std::move(o.m_path)), m_ok(o.m_ok) {
        o.m_ok = false;
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount() {
#if defined(Q_OS_LINUX)
        if (m_ok) {
            QDir::setCurrent(QFile::decodeName(m_path) + QStringLiteral("/.."));
            ::umount2(m_path.constData(), MNT_DETACH);
            QDir::setCurrent(QFile::decodeName(m_path));
        }
#endif
    }
    bool ok() const {
        return m_ok;
    }

private:
    explicit TestMount(const QString& dir) : m_path(QFile::encodeName(dir)) {}
    // A current directory entered before the mount still points below it.
    void reenter() const {
        QDir::setCurrent(QFile::decodeName(m_path));
    }

    QByteArray m_path;
    bool m_ok = false;
};
