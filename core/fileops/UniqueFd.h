#pragma once

namespace tarnwick {

// Owns one file descriptor and closes it on every way out; movable, not
// copyable. When opening failed it holds no descriptor and the errno instead,
// so an open answers one value. Lives wherever its owner does; any thread.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    // fd as an open call answered it: on -1 the errno of that call is kept.
    static UniqueFd fromCall(int fd);
    static UniqueFd failed(int error);
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.m_fd)
        , m_error(other.m_error)
    {
        other.m_fd = -1;
    }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            reset(other.m_fd);
            m_error = other.m_error;
            other.m_fd = -1;
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Why there is no descriptor; 0 when there is one.
    int error() const { return m_fd >= 0 ? 0 : m_error; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace tarnwick
