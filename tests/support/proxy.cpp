/*
 * Relays bytes between devices and server ports on one io_context, run by a single thread. Each
 * accepted socket gets a ProxyLink, which finds a backend that takes it and then runs a
 * read-and-write loop in each direction. Methods that inspect or change links or backends post
 * their work to that thread and wait for it, so this state needs no locks. Pending callbacks own
 * their link while the list holds weak pointers, so a finished link is freed but its number stays
 * taken.
 */
#include "support/proxy.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace korv::online {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One device's connection: its socket and the server's, and a pump each way.
struct ProxyLink : std::enable_shared_from_this<ProxyLink> {
  ProxyLink(asio::io_context& io, tcp::socket from) : device(std::move(from)), server(io), timer(io) {}
  tcp::socket device, server;
  asio::steady_timer timer;
  std::array<char, 16384> up{}, down{};
  std::chrono::steady_clock::time_point held_until{};
  bool cut = false;

  void start() {
    pump(device, server, up);
    pump(server, device, down);
  }
  // Reads from `from`, writes to `to`, waits out a stall between the two.
  void pump(tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buf) {
    // self keeps the sockets and buffer alive until the callback runs. The next read starts only
    // after this data is written, so the buffer is never overwritten while in use.
    from.async_read_some(asio::buffer(buf), [self = shared_from_this(), &from, &to, &buf](boost::system::error_code e, std::size_t n) {
      if (e) return self->close(false);
      self->deliver(from, to, buf, n);
    });
  }
  void deliver(tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buf, std::size_t n) {
    // Bytes already read wait here, and the time is checked again when the timer fires, so a stall
    // extended meanwhile holds them longer. Each direction makes its own timer, kept alive by its
    // callback.
    if (std::chrono::steady_clock::now() < held_until) {
      auto t = std::make_shared<asio::steady_timer>(timer.get_executor(), held_until);
      t->async_wait([self = shared_from_this(), t, &from, &to, &buf, n](boost::system::error_code) {
        self->deliver(from, to, buf, n);
      });
      return;
    }
    asio::async_write(to, asio::buffer(buf.data(), n), [self = shared_from_this(), &from, &to, &buf](boost::system::error_code e, std::size_t) {
      if (e) return self->close(false);
      self->pump(from, to, buf);
    });
  }
  void close(bool reset) {
    // Both directions may report an error for the same cut; only the first call acts.
    if (cut) return;
    cut = true;
    boost::system::error_code ignored;
    for (tcp::socket* s : {&device, &server}) {
      // A linger time of zero makes close() send a reset instead of an orderly end, so it must be
      // set before closing.
      if (reset) s->set_option(asio::socket_base::linger(true, 0), ignored);
      s->close(ignored);
    }
  }
};

struct Proxy::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::vector<int> backends;
  std::size_t turn = 0;
  std::vector<std::weak_ptr<ProxyLink>> pairs;  // in the order they were made
  std::thread thread;

  void accept() {
    acceptor.async_accept([this](boost::system::error_code e, tcp::socket s) {
      // An error, such as the acceptor being closed, ends the accepting, because accept() is not
      // called again.
      if (e) return;
      auto p = std::make_shared<ProxyLink>(io, std::move(s));
      pairs.push_back(p);
      connect(p, 0);
      accept();
    });
  }
  // Tries the backends in turn from the next one; a connection none takes is dropped.
  void connect(const std::shared_ptr<ProxyLink>& p, std::size_t tried) {
    // tried counts this link's attempts, while turn is shared by all links. With ports 7001 and
    // 7002 and turn at 1, a link tries 7002, then 7001 if refused, and the next link begins at
    // 7002.
    if (backends.empty() || tried >= backends.size()) return p->close(true);
    const int port = backends[turn++ % backends.size()];
    p->server.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
                            [this, p, tried](boost::system::error_code e) {
                              if (p->cut) {  // cut while connecting: the server's side goes too
                                boost::system::error_code ignored;
                                p->server.close(ignored);
                                return;
                              }
                              if (!e) return p->start();
                              boost::system::error_code ignored;
                              p->server.close(ignored);
                              p->server = tcp::socket(io);
                              connect(p, tried + 1);
                            });
  }
  // Runs `fn` on the proxy's thread and waits for it.
  template <class Fn>
  auto on_thread(Fn fn) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    // Capturing the local task by reference works because get() blocks until it has run. Calling
    // this from the proxy's own thread would wait for itself forever.
    asio::post(io, [&task] { task(); });
    return result.get();
  }
};

Proxy::Proxy(std::vector<int> backends) : impl_(std::make_unique<Impl>()) {
  impl_->backends = std::move(backends);
  // The pending accept must exist before the thread starts, or run() would find no work and return
  // at once.
  impl_->accept();
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

Proxy::~Proxy() {
  impl_->on_thread([this] {
    boost::system::error_code ignored;
    impl_->acceptor.close(ignored);
    for (auto& w : impl_->pairs)
      if (auto p = w.lock()) p->close(false);
    return 0;
  });
  // stop() makes run() return even with callbacks pending, and the join must come before impl_ is
  // destroyed.
  impl_->io.stop();
  impl_->thread.join();
}

int Proxy::port() const { return impl_->acceptor.local_endpoint().port(); }

void Proxy::set_backends(std::vector<int> backends) {
  impl_->on_thread([this, b = std::move(backends)] {
    // Links already connected keep their server; only later connection attempts see the new list.
    impl_->backends = b;
    return 0;
  });
}

std::size_t Proxy::connections() const {
  return impl_->on_thread([this] {
    std::size_t n = 0;
    for (auto& w : impl_->pairs)
      if (auto p = w.lock(); p && !p->cut) ++n;
    return n;
  });
}

void Proxy::reset_all() {
  impl_->on_thread([this] {
    for (auto& w : impl_->pairs)
      if (auto p = w.lock()) p->close(true);
    return 0;
  });
}

void Proxy::reset(std::size_t nth) {
  impl_->on_thread([this, nth] {
    if (nth < impl_->pairs.size())
      if (auto p = impl_->pairs[nth].lock()) p->close(true);
    return 0;
  });
}

void Proxy::reset_one_of(std::size_t pick) {
  impl_->on_thread([this, pick] {
    std::vector<std::shared_ptr<ProxyLink>> live;
    for (auto& w : impl_->pairs)
      if (auto p = w.lock(); p && !p->cut) live.push_back(p);
    // With three live links, a pick of 7 cuts index 1; with none, nothing happens.
    if (!live.empty()) live[pick % live.size()]->close(true);
    return 0;
  });
}

void Proxy::stall(std::size_t nth, double seconds) {
  impl_->on_thread([this, nth, seconds] {
    if (nth < impl_->pairs.size())
      if (auto p = impl_->pairs[nth].lock())
        p->held_until = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    return 0;
  });
}

}  // namespace korv::online
