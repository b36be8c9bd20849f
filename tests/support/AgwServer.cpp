/*
 * Runs a scripted AGW modem on one background thread. Run polls the listener and the clients,
 * feeds received bytes to each client's parser and passes complete frames to Handle, which answers
 * through Put. Connects are answered later by timed actions on the same thread. Test calls act on
 * the same links, registrations and clients, so all of this is guarded by mutex_; the private
 * helpers expect it to be held already, except when Stop cleans up after the join. Start must
 * succeed before clients can connect, and Stop ends the thread.
 */
#include "support/AgwServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/Ax25Build.h"

namespace qvrx::test {

using tncsim::AgwFrame;

namespace {

constexpr std::size_t kServedClients = 3;

// Calls are stored in upper case, so lookups ignore case. The cast is needed because toupper is
// undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

AgwServer::AgwServer() = default;

// Stop joins the thread first; destroying a joinable std::thread would end the program.
AgwServer::~AgwServer() { Stop(); }

int AgwServer::Start(int port) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return 0;
  const int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listen_, 8) != 0) {
    close(listen_);
    listen_ = -1;
    return 0;
  }
  // With port 0 the kernel picks the port, so the real number has to be read back.
  socklen_t len = sizeof addr;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Non-blocking, so that Run can empty the pipe until read fails and a wake-up write cannot hang.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return port_;
}

// The lock is released before the join because Run needs mutex_ to see stop_ and leave. A second
// call finds no joinable thread and returns.
void AgwServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  // Ends the poll at once instead of after its timeout.
  char b = 0;
  (void)!write(wake_[1], &b, 1);
  thread_.join();
  for (Client& c : clients_) CloseClient(c);
  clients_.clear();
  close(listen_);
  close(wake_[0]);
  close(wake_[1]);
  listen_ = wake_[0] = wake_[1] = -1;
}

std::string AgwServer::Device(int radioPort) const {
  std::string d = "agw:127.0.0.1:" + std::to_string(port_);
  if (radioPort >= 0) d += ":" + std::to_string(radioPort);
  return d;
}

void AgwServer::SetPortList(const std::string& text) {
  std::lock_guard lock(mutex_);
  portList_ = text;
}

// A connect already waiting for its answer keeps the settings it started with; echo is looked up
// for each data frame and so changes at once.
void AgwServer::SetStation(const std::string& call, const Station& station) {
  std::lock_guard lock(mutex_);
  stations_[Upper(call)] = station;
}

void AgwServer::SetOutstanding(std::uint32_t frames) {
  std::lock_guard lock(mutex_);
  outstanding_ = frames;
}

// The transcript line is written before sending, so it shows the attempt even if the send fails. A
// failure only ends the loop; closing the client is left to Run.
void AgwServer::Put(Client& c, const AgwFrame& f) {
  if (c.fd < 0) return;
  transcript_.push_back(std::string("> ") + f.kind + " " + f.from + " " + f.to + " " +
                        std::to_string(f.data.size()));
  const std::string bytes = tncsim::EncodeAgw(f);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  changed_.notify_all();
}

// The text monitor's line for a frame the modem sent.
void AgwServer::PutText(Client& c, const std::string& from, const std::string& to,
                        const std::string& frame) {
  if (!c.text) return;
  AgwFrame f;
  f.kind = 'T';
  f.from = from;
  f.to = to;
  // The time is fixed, so the text is predictable: DL1AAA calling DL2BBB gives " 1:Fm DL1AAA To
  // DL2BBB <SABM P=1 >[12:00:00]" and a carriage return.
  f.data = " 1:Fm " + from + " To " + to + " <" + frame + ">[12:00:00]\r";
  Put(c, f);
}

// Registrations hold the descriptor rather than a pointer because clients_ is a vector whose
// elements move. Use the result only until clients_ changes; it is null when nobody holds the
// call.
AgwServer::Client* AgwServer::ClientOf(const std::string& own) {
  auto it = registered_.find(Upper(own));
  for (Client& c : clients_) {
    if (it != registered_.end() && c.fd == it->second) return &c;
  }
  return nullptr;
}

// Run executes the action with mutex_ held, so it may use the private helpers but not public
// methods that lock, which would deadlock.
void AgwServer::After(std::chrono::milliseconds delay, std::function<void()> action) {
  timed_.push_back({std::chrono::steady_clock::now() + delay, std::move(action)});
  char b = 0;
  (void)!write(wake_[1], &b, 1);
}

void AgwServer::EndLink(const std::string& remote, const std::string& text) {
  auto it = links_.find(remote);
  if (it == links_.end()) return;
  // Copied because erase invalidates the iterator while the notice still needs the link's own
  // call. The link goes even if no client is left to tell.
  Link link = it->second;
  links_.erase(it);
  if (Client* c = ClientOf(link.own)) {
    AgwFrame f;
    f.kind = 'd';
    f.from = remote;
    f.to = link.own;
    f.data = text + remote + "\r" + std::string(1, '\0');
    Put(*c, f);
  }
}

// Every frame is logged before it is examined, so ignored and unknown kinds also appear in the
// transcript.
void AgwServer::Handle(Client& c, const AgwFrame& f) {
  transcript_.push_back(std::string("< ") + f.kind + " " + f.from + " " + f.to + " " +
                        std::to_string(f.data.size()));
  changed_.notify_all();
  AgwFrame r;
  r.port = f.port;
  switch (f.kind) {
    case 'R':
      r.kind = 'R';
      r.data = tncsim::AgwU32(2005) + tncsim::AgwU32(127);
      Put(c, r);
      break;
    case 'G':
      r.kind = 'G';
      r.data = portList_ + std::string(1, '\0');
      Put(c, r);
      break;
    case 'g':
      r.kind = 'g';
      // The explicit length is required: the data starts with a zero byte, and without it the
      // string would be empty.
      r.data = std::string("\x00\xff\x1e\x0a\x07\x03\x00\x00\x00\x00\x00\x00", 12);
      Put(c, r);
      break;
    case 'X': {
      // A call has one holder: a second registration gets a 0 byte, even from the same client,
      // until the call is released.
      bool ok = !registered_.count(Upper(f.from));
      if (ok) registered_[Upper(f.from)] = c.fd;
      r.kind = 'X';
      r.from = f.from;
      r.data = std::string(1, ok ? 1 : 0);
      Put(c, r);
      break;
    }
    case 'x':
      registered_.erase(Upper(f.from));
      break;
    case 'k':
      // A toggle, as is 'm' below: sending it twice turns the monitor off again.
      c.raw = !c.raw;
      break;
    case 'm':
      c.text = !c.text;
      break;
    case 'C':
    case 'v':
    case 'c': {
      const std::string remote = Upper(f.to), own = Upper(f.from);
      // Links are keyed by the remote call, so a second connect to it is dropped without an
      // answer, whether the first is up or still pending.
      if (links_.count(remote)) break;
      Link link;
      link.own = own;
      link.remote = remote;
      // Stored with up false, which marks link set-up; data and disconnects are ignored until the
      // timed action changes it.
      links_[remote] = link;
      PutText(c, own, remote, "SABM P=1 ");
      // A station without a script accepts after the default 100 ms.
      Station s = stations_.count(remote) ? stations_[remote] : Station{};
      // The pending link stays in links_, so later connects to this station are ignored as well.
      if (s.answer == Answer::kNever) break;
      // Captures copies because the locals are gone when it runs. The link is looked up again: an
      // incoming connect may have replaced it meanwhile, and then there is nothing left to do.
      After(s.delay, [this, remote, own, s] {
        auto it = links_.find(remote);
        if (it == links_.end() || it->second.up) return;
        if (s.answer == Answer::kRefuse) {
          EndLink(remote, "*** DISCONNECTED From Station ");
          return;
        }
        if (s.answer == Answer::kRetryOut) {
          EndLink(remote, "*** DISCONNECTED RETRYOUT With ");
          return;
        }
        // Set before looking for the client, so a link whose client has left in the meantime still
        // counts as up.
        it->second.up = true;
        Client* cl = ClientOf(own);
        if (!cl) return;
        AgwFrame con;
        con.kind = 'C';
        con.from = remote;
        con.to = own;
        con.data = "*** CONNECTED With Station " + remote + "\r" + std::string(1, '\0');
        if (cl->raw) HeardLocked(Ax25Frame(remote, own, {}, false, 0x73));
        Put(*cl, con);
        // Follows the connect notice, so the client knows of the link before data arrives on it.
        if (!s.greeting.empty()) {
          AgwFrame d;
          d.kind = 'D';
          d.pid = 0xF0;
          d.from = remote;
          d.to = own;
          d.data = s.greeting;
          Put(*cl, d);
        }
      });
      break;
    }
    case 'd': {
      const std::string remote = Upper(f.to);
      auto it = links_.find(remote);
      if (it == links_.end() || !it->second.up) break;  // ignored while the link is set up
      PutText(c, Upper(f.from), remote, "DISC P=1 ");
      EndLink(remote, "*** DISCONNECTED From Station ");
      break;
    }
    case 'D': {
      const std::string remote = Upper(f.to);
      auto it = links_.find(remote);
      if (it == links_.end() || !it->second.up) break;
      Link& link = it->second;
      // These totals live in the link and vanish with it, so read them through LinkTo before the
      // link ends.
      link.received += f.data;
      ++link.frames;
      link.largest = std::max(link.largest, f.data.size());
      PutText(c, link.own, remote,
              "I S" + std::to_string(ns_) + " R0 pid=0xF0 Len=" + std::to_string(f.data.size()) +
                  " P=0 ");
      // One counter serves all links and wraps after 7, so the line after "I S7" says "I S0".
      ns_ = (ns_ + 1) % 8;
      Station s = stations_.count(remote) ? stations_[remote] : Station{};
      if (s.echo) {
        AgwFrame d;
        d.kind = 'D';
        d.pid = 0xF0;
        d.from = remote;
        d.to = link.own;
        d.data = f.data;
        Put(c, d);
      }
      break;
    }
    case 'Y':
      r.kind = 'Y';
      r.from = f.from;
      r.to = f.to;
      // A fixed figure from SetOutstanding; traffic does not change it.
      r.data = tncsim::AgwU32(outstanding_);
      Put(c, r);
      break;
    case 'y':
      r.kind = 'y';
      r.data = tncsim::AgwU32(0);
      Put(c, r);
      break;
    case 'M':
    case 'V':
    case 'K':
      // Unconnected frames are only shown in the sender's text monitor; no station receives them.
      PutText(c, Upper(f.from), Upper(f.to),
              "UI pid=F0 Len=" + std::to_string(f.data.size()) + " ");
      break;
    default:
      break;
  }
}

// mutex_ is held throughout except during poll, so test calls get in mainly while the thread
// sleeps.
void AgwServer::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listen_, POLLIN, 0});
    // An unserved client requests no events and its data stays unread, but poll still reports
    // errors and hang-ups.
    for (const Client& c : clients_)
      fds.push_back({c.fd, static_cast<short>(c.served ? POLLIN : 0), 0});
    int wait = 200;
    auto now = std::chrono::steady_clock::now();
    for (const Timed& t : timed_) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
      // The nearest action shortens the wait: one due in 80 ms gives 80, an overdue one gives 0,
      // and without actions it stays 200.
      wait = std::clamp<int>(static_cast<int>(ms), 0, wait);
    }
    lock.unlock();
    poll(fds.data(), fds.size(), wait);
    lock.lock();
    if (stop_) break;
    if (fds[0].revents) {
      char buf[64];
      while (read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) {
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        Client c;
        c.fd = fd;
        std::size_t served = std::count_if(clients_.begin(), clients_.end(),
                                           [](const Client& k) { return k.served; });
        // Decided once, on accepting; a client left unserved is not promoted when another leaves.
        c.served = served < kServedClients;  // a fourth is accepted and never served
        clients_.push_back(std::move(c));
        transcript_.push_back("accept " + std::to_string(clients_.size()));
        changed_.notify_all();
      }
    }
    // Entry i + 2 belongs to client i, after the pipe and the listener. A client just accepted has
    // no entry yet, and the descriptor check catches a list changed during poll.
    for (std::size_t i = 0; i + 2 < fds.size() && i < clients_.size(); ++i) {
      Client& c = clients_[i];
      if (c.fd != fds[i + 2].fd || !(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) {
        CloseClient(c);
        continue;
      }
      c.parser.Push(std::string_view(buf, static_cast<std::size_t>(n)));
      while (auto f = c.parser.Next()) Handle(c, *f);
    }
    // Closed clients are removed only after the loop, since erasing earlier would shift the
    // indexes against fds.
    clients_.erase(
        std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
        clients_.end());
    now = std::chrono::steady_clock::now();
    // Due actions are moved out before any runs, so one that calls After cannot invalidate the
    // iteration over timed_.
    std::vector<Timed> due;
    for (auto it = timed_.begin(); it != timed_.end();) {
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = timed_.erase(it);
      } else {
        ++it;
      }
    }
    for (Timed& t : due) t.action();
  }
}

// Frees the client's calls for registration by others. The entry stays in clients_ with fd -1, and
// the caller removes it.
void AgwServer::CloseClient(Client& c) {
  if (c.fd < 0) return;
  // The modem drops this client's links without telling the stations: they stay up on the
  // air, but no client hears of them any more.
  for (auto it = registered_.begin(); it != registered_.end();) {
    it = it->second == c.fd ? registered_.erase(it) : std::next(it);
  }
  close(c.fd);
  c.fd = -1;
  transcript_.push_back("gone");
  changed_.notify_all();
}

bool AgwServer::IncomingConnect(const std::string& remote, const std::string& own) {
  std::lock_guard lock(mutex_);
  Client* c = ClientOf(own);
  if (!c) return false;
  Link link;
  link.own = Upper(own);
  link.remote = Upper(remote);
  link.up = true;
  // Up at once, without a delay, and replaces any link to the same station, even a pending one.
  links_[Upper(remote)] = link;
  if (c->raw) HeardLocked(Ax25Frame(Upper(remote), Upper(own), {}, true, 0x3F));
  PutText(*c, Upper(own), Upper(remote), "UA F=1 ");
  AgwFrame f;
  f.kind = 'C';
  f.from = Upper(remote);
  f.to = Upper(own);
  // "To Station" marks a call that came in; a connect made by the client is reported as "With
  // Station".
  f.data = "*** CONNECTED To Station " + Upper(remote) + "\r" + std::string(1, '\0');
  Put(*c, f);
  return true;
}

bool AgwServer::StationSend(const std::string& remote, const std::string& data) {
  std::lock_guard lock(mutex_);
  auto it = links_.find(Upper(remote));
  if (it == links_.end() || !it->second.up) return false;
  Client* c = ClientOf(it->second.own);
  if (!c) return false;
  // 600 bytes go out as frames of 256, 256 and 88. Empty data sends nothing and still returns
  // true.
  for (std::size_t pos = 0; pos < data.size(); pos += 256) {
    AgwFrame f;
    f.kind = 'D';
    f.pid = 0xF0;
    f.from = Upper(remote);
    f.to = it->second.own;
    f.data = data.substr(pos, 256);
    Put(*c, f);
  }
  return true;
}

bool AgwServer::StationDisconnect(const std::string& remote) {
  std::lock_guard lock(mutex_);
  auto it = links_.find(Upper(remote));
  // A link still being set up cannot be ended from the station's side.
  if (it == links_.end() || !it->second.up) return false;
  EndLink(Upper(remote), "*** DISCONNECTED From Station ");
  return true;
}

void AgwServer::Heard(const std::string& ax25) {
  std::lock_guard lock(mutex_);
  HeardLocked(ax25);
}

// Split from Heard because callers inside the class already hold mutex_, which cannot be locked
// twice.
void AgwServer::HeardLocked(const std::string& ax25) {
  for (Client& c : clients_) {
    if (!c.raw || !c.served) continue;
    AgwFrame f;
    f.kind = 'K';
    f.data = std::string(1, '\0') + ax25;
    Put(c, f);
  }
}

// The links remain in links_, so LinksUp still counts them afterwards.
void AgwServer::DropClients() {
  std::lock_guard lock(mutex_);
  for (Client& c : clients_) CloseClient(c);
  clients_.clear();
}

std::vector<std::string> AgwServer::Transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

bool AgwServer::WaitFor(const std::function<bool(const AgwServer&)>& done,
                        std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Called without the lock because the condition uses public getters that take it. A change
    // between this check and the wait could be missed, so each wait lasts at most 50 ms before
    // checking again.
    if (done(*this)) return true;
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                         std::chrono::milliseconds(50))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      return done(*this);
    }
  }
}

// Matches prefixes: "< C DL1AAA" also counts a line for DL1AAA-7, unless a space follows the call.
std::size_t AgwServer::Count(const std::string& line) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(transcript_.begin(), transcript_.end(),
                    [&](const std::string& l) { return l.rfind(line, 0) == 0; }));
}

std::size_t AgwServer::Clients() const {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

bool AgwServer::Registered(const std::string& call) const {
  std::lock_guard lock(mutex_);
  return registered_.count(Upper(call)) != 0;
}

AgwServer::Link AgwServer::LinkTo(const std::string& remote) const {
  std::lock_guard lock(mutex_);
  auto it = links_.find(Upper(remote));
  return it == links_.end() ? Link{} : it->second;
}

std::size_t AgwServer::LinksUp() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(links_.begin(), links_.end(), [](const auto& l) { return l.second.up; }));
}

}  // namespace qvrx::test
