/*
 * Runs the world's HTTP server on the loopback address. A subclass of httplib's server reads each
 * connection through a recording stream, so each request's head is captured as it came, before
 * httplib parses it, and is left in a thread-local for the handler. Impl::handle rebuilds the
 * request from that raw head, falling back to httplib's parsed fields. It tries the delay routes
 * before taking the lock; under one mutex it logs the request and hands it to the hostile pages,
 * the hostile network routes or the service for the host's kind. The constructor registers one
 * catch-all handler for every method, bind must succeed before run, and stop also ends idle
 * keep-alive waits.
 */
#include "server.h"

#include "delays.h"
#include "gamehost.h"
#include "hostilenet.h"
#include "hostilepages.h"
#include "observer.h"
#include "request.h"
#include "requestlog.h"
#include "sitehosts.h"
#include "state.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace world {

namespace {

// httplib keeps headers in a sorted map and adds its own (REMOTE_ADDR...),
// and the request log must show exactly what came in. So the socket is read
// through this stream, which records the bytes httplib consumes; the request
// head is taken from the record before the body is read.
class RecordingStream final : public httplib::Stream {
public:
    // Both timeouts come from httplib's configured read and write timeouts. The stream doesn't
    // close the socket; process_and_close_socket does that after its loop.
    RecordingStream(int sock, std::chrono::microseconds readTimeout,
                    std::chrono::microseconds writeTimeout)
        : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

    bool is_readable() const override {
        // Bytes already taken from the socket count as readable without polling, since poll can't
        // see them: the rewritten request line in pending_ and the unread part of buffer_.
        return !pending_.empty() || pos_ < end_ || waitFor(POLLIN, readTimeout_);
    }
    bool is_writable() const override { return waitFor(POLLOUT, writeTimeout_); }

    // Hands out bytes in three tiers. At the start of a request it first reads the raw request
    // line, then drains its rewritten form from pending_, then serves buffer_. Pending bytes are
    // never recorded because the raw line was recorded already. Buffer bytes are recorded only
    // while recording_ is on and the record is below kMaxHead.
    ssize_t read(char* ptr, size_t size) override {
        // Runs once per request after startRecording. A request line that can't be read (timeout,
        // closed peer) reaches httplib as a read error.
        if (lineStart_ && pending_.empty() && !takeRequestLine())
            return -1;
        if (!pending_.empty()) {
            const std::size_t count = std::min(size, pending_.size());
            std::copy(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count), ptr);
            pending_.erase(0, count);
            return static_cast<ssize_t>(count);
        }
        if (pos_ == end_ && fill() <= 0)
            return -1;
        const std::size_t count = std::min(size, end_ - pos_);
        std::copy(buffer_ + pos_, buffer_ + pos_ + count, ptr);
        // The size check comes before the append, so one read may take the record past kMaxHead.
        // Once takeRecording has switched recording_ off, the body is not recorded.
        if (recording_ && recorded_.size() < kMaxHead)
            recorded_.append(ptr, count);
        pos_ += count;
        return static_cast<ssize_t>(count);
    }

    // Loops until every byte is out, waiting for writability before each send. MSG_NOSIGNAL turns
    // a closed peer into a -1 return instead of a SIGPIPE.
    ssize_t write(const char* ptr, size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            if (!is_writable())
                return -1;
            const ssize_t n = ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL);
            // An interrupted send is retried from the same offset.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        // A failing socket call leaves ip empty and port -1; see address.
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return sock_; }

    // Lets the keep-alive loop skip waiting on the socket when a pipelined next request already
    // sits in buffer_.
    bool hasBuffered() const { return pos_ < end_ || !pending_.empty(); }
    // Arms both the record and the request-line rewrite for the next request; called before each
    // process_request.
    void startRecording() {
        recorded_.clear();
        recording_ = true;
        lineStart_ = true;
    }
    // Stops recording and hands over the head, leaving recorded_ empty for the next request.
    std::string takeRecording() {
        recording_ = false;
        return std::exchange(recorded_, {});
    }

private:
    // Overwrites buffer_, so it is only called once pos_ has reached end_. A poll timeout returns
    // -1 without touching pos_ and end_. A closed peer (0) or a recv error leaves the buffer
    // empty.
    ssize_t fill() {
        if (!waitFor(POLLIN, readTimeout_))
            return -1;
        ssize_t n;
        do {
            n = ::recv(sock_, buffer_, sizeof buffer_, 0);
        } while (n < 0 && errno == EINTR);
        pos_ = 0;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n;
    }

    // httplib refuses a target with a second '?' or a raw blank, but the
    // game's chat sends its text unescaped and a client bug must show up in
    // the log, not vanish in a 400. So the request line is recorded as it
    // came and handed to httplib with those characters escaped.
    bool takeRequestLine() {
        // Cleared first, so the line is taken only once per request even when reading it fails.
        lineStart_ = false;
        std::string line;
        for (;;) {
            if (pos_ == end_ && fill() <= 0)
                return false;
            const char c = buffer_[pos_++];
            line += c;
            // The line ends after its LF. Without an LF it is cut after kMaxRequestLine + 1 bytes
            // and passed on, so httplib answers an overlong line instead of this loop reading
            // without bound.
            if (c == '\n' || line.size() > kMaxRequestLine)
                break;
        }
        if (recording_)
            recorded_ += line;
        // read drains pending_ before it touches buffer_ again, so httplib sees the rewritten line
        // first.
        pending_ = sanitisedRequestLine(line);
        return true;
    }

    // Only the target changes, taken as everything between the first and the last blank: blanks
    // inside it become %20 and every '?' after the first becomes %3F. Example: "GET /chat?t=a b?c
    // HTTP/1.1\r\n" becomes "GET /chat?t=a%20b%3Fc HTTP/1.1\r\n". A line with fewer than two
    // blanks, or cut before its LF, passes unchanged.
    static std::string sanitisedRequestLine(const std::string& line) {
        const auto first = line.find(' ');
        const auto last = line.rfind(' ');
        if (first == std::string::npos || last == first || line.back() != '\n')
            return line;
        std::string out = line.substr(0, first + 1);
        bool query = false;
        for (std::size_t i = first + 1; i < last; ++i) {
            const char c = line[i];
            if (c == ' ')
                out += "%20";
            else if (c == '?' && query)
                out += "%3F";
            else
                out += c;
            query = query || c == '?';
        }
        out += line.substr(last);
        return out;
    }

    // poll is retried on EINTR with the full timeout. POLLHUP and POLLERR count as ready, so the
    // following recv or send reports the failure instead of waiting out the timeout.
    bool waitFor(short events, std::chrono::microseconds timeout) const {
        pollfd p{sock_, events, 0};
        // The timeout is truncated to whole milliseconds; anything under 1 ms polls without
        // waiting.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        int r;
        do {
            r = ::poll(&p, 1, static_cast<int>(ms));
        } while (r < 0 && errno == EINTR);
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }

    // Handles IPv4 and IPv6 only. For any other family, ip ends empty and port stays -1.
    template <typename F> void address(F query, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ip.clear();
        port = -1;
        if (query(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    int sock_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    char buffer_[4096];
    // buffer_[pos_, end_) is the part of the last recv that httplib hasn't read yet.
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool recording_ = false;
    // True from startRecording until the request line has been taken.
    bool lineStart_ = false;
    std::string recorded_;
    // The rewritten request line not yet handed to httplib.
    std::string pending_;
    static constexpr std::size_t kMaxRequestLine = 16384; // httplib answers 414 beyond 8192
    static constexpr std::size_t kMaxHead = 1 << 20;      // a head beyond this is logged cut short
};

// The head of the request being handled on this worker thread. httplib hands
// a handler only its own parsed Request, and one connection's requests are
// handled one after another on one thread.
thread_local std::string t_requestHead;

class HttpServer final : public httplib::Server {
private:
    // Replaces httplib's per-connection loop so each request is read through the same
    // RecordingStream. The stream's buffer then carries pipelined bytes from one request to the
    // next.
    bool process_and_close_socket(socket_t sock) override {
        using namespace std::chrono;
        RecordingStream strm(sock, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                             seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
        bool ok = false;
        // At most keep_alive_max_count_ requests per connection. The last one is told to close,
        // and a stopped server ends the loop between requests.
        for (std::size_t left = keep_alive_max_count_; left > 0 && running(); --left) {
            if (!strm.hasBuffered() && !nextRequestArrives(sock))
                break;
            strm.startRecording();
            bool closed = false;
            // httplib runs this callback after reading the head and before routing reads the body,
            // so the record holds just the head.
            ok = process_request(strm, left == 1, closed, [&strm](httplib::Request&) {
                t_requestHead = strm.takeRecording();
            });
            // Cleared after each request so a later request whose head wasn't taken can't see this
            // one's.
            t_requestHead.clear();
            if (!ok || closed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // Tied to the listening socket, so a stop() ends both this loop and the idle wait below.
    bool running() const { return svr_sock_ != INVALID_SOCKET; }

    // Waits in short steps, so stop() doesn't wait out idle keep-alive
    // connections.
    bool nextRequestArrives(int sock) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (running() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{sock, POLLIN, 0};
            // Steps of 100 ms bound how long stop() waits on an idle connection. A hang-up also
            // wakes poll, and process_request then fails to read and ends the loop.
            const int r = ::poll(&p, 1, 100);
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
        return false;
    }
};

void copyResponse(const WorldResponse& from, httplib::Response& to) {
    // Headers are copied before the body; set_content also takes the Content-Type from
    // contentType.
    to.status = from.status;
    for (const auto& [name, value] : from.headers)
        to.set_header(name, value);
    to.set_content(from.body, from.contentType);
}

} // namespace

struct WorldServer::Impl {
    HostTable hosts;
    HttpServer http;
    std::mutex mutex; // guards everything below
    WorldState state;
    RequestLog log;

    // The raw head is preferred, so method, target and version are exactly as sent. httplib's
    // fields stand in when no head was captured or it doesn't parse. The body always comes from
    // httplib.
    void handle(const httplib::Request& in, httplib::Response& out) {
        WorldRequest req;
        if (t_requestHead.empty() || !parseRequestHead(t_requestHead, req)) {
            req.method = in.method;
            req.target = in.target;
            req.version = in.version;
        }
        req.body = in.body;
        resolveTarget(req);
        // Answered before the lock is taken and before logging, so these requests don't wait on
        // the others and don't appear in the log.
        if (WorldResponse knob; serveDelays(req, knob))
            return copyResponse(knob, out);

        std::lock_guard lock(mutex);
        WorldResponse res;
        // Inspection requests read the state and the log but are not appended to the log
        // themselves.
        if (isInspectionRequest(req)) {
            res = serveInspection(state, log, req);
        } else {
            log.append(req);
            // The generated pages first: the network routes answer the rest of /hostile/.
            if (serveHostilePage(req, res))
                return copyResponse(res, out);
            // This route writes into httplib's response directly, so nothing is copied afterwards.
            if (serveHostileNet(hosts, req, out))
                return;
            GameContext ctx{state, hosts};
            switch (hosts.kindOf(req.host)) {
            case HostKind::Main:
                res = serveGameHost(ctx, req, HostKind::Main);
                break;
            case HostKind::City:
                res = serveGameHost(ctx, req, HostKind::City);
                break;
            case HostKind::Makers:
                res = serveMakersHost(ctx, req);
                break;
            case HostKind::Forum:
                res = serveForumHost(ctx, req);
                break;
            case HostKind::Sh:
                res = serveShHost(ctx, req);
                break;
            case HostKind::Velnar:
                res = serveVelnarHost(ctx, req);
                break;
            case HostKind::Unknown:
                res = notFoundResponse(req);
                break;
            }
        }
        copyResponse(res, out);
    }
};

// impl_ lives on the heap and keeps its address, so the handler captures a raw pointer to it. The
// destructor stops the server before impl_ is freed.
WorldServer::WorldServer(HostTable hosts) : impl_(std::make_unique<Impl>()) {
    impl_->hosts = std::move(hosts);
    auto handler = [impl = impl_.get()](const httplib::Request& in, httplib::Response& out) {
        impl->handle(in, out);
    };
    // httplib matches the decoded path, which for a proxy request is the
    // whole absolute URL; dispatch happens in handle().
    const std::string any = "[\\s\\S]*";
    // The same handler is registered for every method, so routing depends only on handle().
    impl_->http.Get(any, handler);
    impl_->http.Post(any, handler);
    impl_->http.Put(any, handler);
    impl_->http.Patch(any, handler);
    impl_->http.Delete(any, handler);
    impl_->http.Options(any, handler);
    impl_->http.set_keep_alive_max_count(100);
    // Bodies over 1 MiB are refused by httplib and reach the error handler below.
    impl_->http.set_payload_max_length(1 << 20);
    // Errors httplib answers itself (a garbled request line, a body too
    // large): a short plain page instead of an empty body.
    impl_->http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A body already set is left alone; only httplib's own empty error answers get the
            // short page.
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            res.set_content("<html><body>Error " + std::to_string(res.status) + "</body></html>\n",
                            "text/html; charset=windows-1251");
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Any exception thrown while handling becomes a plain 500 page; the exception itself is
    // dropped.
    impl_->http.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                         std::exception_ptr) {
        res.status = 500;
        res.set_content("<html><body>Error 500</body></html>\n", "text/html; charset=windows-1251");
    });
}

WorldServer::~WorldServer() {
    stop();
}

int WorldServer::bind(int port) {
    // Only the loopback address. Port 0 lets httplib pick a free port and returns it; otherwise
    // the result is the port asked for, or -1 when binding fails.
    if (port == 0)
        return impl_->http.bind_to_any_port("127.0.0.1");
    return impl_->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

bool WorldServer::run() {
    // Blocks while serving until stop(), and needs a successful bind first.
    return impl_->http.listen_after_bind();
}

bool WorldServer::isRunning() const {
    return impl_->http.is_running();
}

void WorldServer::stop() {
    impl_->http.stop();
}

} // namespace world
