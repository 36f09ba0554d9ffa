// A WebSocket connection to the game's server, as the game sees it: polled once per frame,
// never blocking. Whole binary messages go out and come in; what the wire does happens
// behind it (a thread of its own on a desktop, the browser's own socket in a page).
#pragma once
#include <memory>
#include <string>

namespace korv::net {

class Transport {
 public:
  enum class State { Idle, Connecting, Open, Closed };
  virtual ~Transport() = default;

  // Starts connecting to `url` ("ws://HOST:PORT" or "ws://HOST:PORT/PATH"; the browser also
  // takes "" for its page's own origin). Answers at once; state() tells how it goes. From
  // Idle, or once Closed: a new connection (what the old one left unread is dropped).
  virtual void connect(const std::string& url) = 0;
  // Queues one whole message. Dropped unless the connection is open.
  virtual void send(std::string message) = 0;
  // The next whole message that has arrived, if any.
  virtual bool receive(std::string& message) = 0;
  virtual State state() const = 0;
  // Why the connection closed or failed, as the server or the network said it ("" while
  // all is well). Messages that arrived before the close can still be received.
  virtual std::string error() const = 0;
  // Closes the connection (a clean close when it is open); state() becomes Closed.
  virtual void close() = 0;
};

// The platform's WebSocket transport: a desktop's or the browser's, whichever this build is.
std::unique_ptr<Transport> make_websocket_transport();

}  // namespace korv::net
