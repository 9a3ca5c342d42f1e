#include "engine/net/HttpClient.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"

#include <curl/curl.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

UC_LINK_TARGET(engine::net::HttpClient)

namespace engine::net {

namespace {

using Clock = std::chrono::steady_clock;

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

// The short reasons callers and logs see; anything rarer keeps libcurl's own words.
std::string Reason(CURLcode code, bool tooLarge) {
  if (tooLarge) return "too large";
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "timeout";
    case CURLE_COULDNT_CONNECT: return "connection refused";
    case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
    case CURLE_FILESIZE_EXCEEDED: return "too large";
    case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
    case CURLE_UNSUPPORTED_PROTOCOL: return "unsupported protocol";
    case CURLE_URL_MALFORMAT: return "bad url";
    case CURLE_PEER_FAILED_VERIFICATION: return "tls verification failed";
    case CURLE_SSL_CACERT_BADFILE: return "tls verification failed";
    case CURLE_SSL_CONNECT_ERROR: return "tls handshake failed";
    case CURLE_GOT_NOTHING: return "empty reply";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return "connection lost";
    default: return curl_easy_strerror(code);
  }
}

// "host" or "host:port" of `url`, never its path or query (which can hold keys); the scheme
// goes to `scheme`. Empty when libcurl cannot parse it.
std::string HostOf(const std::string& url, std::string* scheme) {
  std::string out;
  CURLU* u = curl_url();
  if (!u) return out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      out = part;
      curl_free(part);
    }
    if (curl_url_get(u, CURLUPART_PORT, &part, 0) == CURLUE_OK) {
      out = out + ":" + part;
      curl_free(part);
    }
    if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
      *scheme = part;
      curl_free(part);
    }
  }
  curl_url_cleanup(u);
  return out;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Why `r` cannot be sent as it is; empty when it can.
std::string Invalid(const Request& r, const std::string& host, const std::string& scheme) {
  if (r.method != "GET" && r.method != "POST") return "bad method '" + r.method + "'";
  if (host.empty()) return "bad url";
  if (scheme != "http" && scheme != "https") return "unsupported protocol";
  if (!std::isfinite(r.timeoutSeconds) || r.timeoutSeconds <= 0) return "bad timeout";
  if (r.maxRedirects < 0) return "bad redirect limit";
  for (auto& [name, value] : r.headers)
    if (name.empty() || name.find(':') != std::string::npos || HasLineBreak(name) || HasLineBreak(value))
      return "bad header";
  return {};
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) log::Error("http: libcurl failed to start");
    // Without its own resolver thread libcurl looks host names up inside Poll, holding the frame.
    if (!(curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_ASYNCHDNS))
      log::Warn("http: this libcurl resolves host names synchronously; a slow lookup will hold up frames");
  });
}

}  // namespace

struct HttpClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string method;
  std::string host;
  std::string postBody;  // libcurl reads it in place while the transfer runs
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  Clock::time_point start;
  std::function<void(const Response&)> done;
  Response response;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

namespace {

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  const size_t bytes = size * n;
  if (t->response.body.size() + bytes > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  t->response.body.append(data, bytes);
  return bytes;
}

// libcurl hands over each header line of each answer, the status line first: a status line
// starts the list afresh, so only the last answer's headers (after redirects, after a
// "100 Continue") remain.
size_t HeaderLine(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  const size_t bytes = size * n;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  auto& headers = t->response.headers;
  if (line.starts_with("HTTP/")) {
    headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return bytes;
}

template <typename V> void Set(CURL* easy, CURLoption opt, V value) { curl_easy_setopt(easy, opt, value); }

}  // namespace

HttpClient::HttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
  if (!multi_) log::Error("http: libcurl gave no multi handle; every request will fail");
}

HttpClient::~HttpClient() {
  for (auto& [id, t] : transfers_)
    if (t->easy && multi_) curl_multi_remove_handle(Multi(multi_), t->easy);
  transfers_.clear();
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

RequestId HttpClient::Send(Request r, std::function<void(const Response&)> done) {
  const RequestId id = nextId_++;
  auto t = std::make_unique<Transfer>();
  Transfer& tr = *t;
  tr.id = id;
  tr.method = r.method;
  tr.maxBytes = r.maxBytes;
  tr.start = Clock::now();
  tr.done = std::move(done);
  std::string scheme;
  tr.host = HostOf(r.url, &scheme);
  transfers_.emplace(id, std::move(t));

  if (!tr.done) tr.done = [](const Response&) {};
  std::string why = Invalid(r, tr.host, scheme);
  if (why.empty() && !multi_) why = "no http client";
  if (why.empty() && !(tr.easy = curl_easy_init())) why = "no transfer handle";
  if (!why.empty()) {
    Fail(tr, why);
    return id;
  }

  CURL* e = tr.easy;
  Set(e, CURLOPT_URL, r.url.c_str());
  Set(e, CURLOPT_PRIVATE, static_cast<void*>(&tr));
  Set(e, CURLOPT_NOSIGNAL, 1L);
  Set(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Set(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // No proxy from the environment: a request goes where its URL says, and nowhere else.
  Set(e, CURLOPT_PROXY, "");
  const long ms = std::max(1L, static_cast<long>(std::llround(std::min(r.timeoutSeconds, 86400.0) * 1000)));
  Set(e, CURLOPT_TIMEOUT_MS, ms);
  Set(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
  Set(e, CURLOPT_FOLLOWLOCATION, 1L);
  Set(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
  // Refuses a body announced as too large before any of it arrives; the write callback catches
  // the ones that do not announce their length.
  const auto cap = std::min<std::uint64_t>(r.maxBytes, std::numeric_limits<curl_off_t>::max());
  Set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
  Set(e, CURLOPT_WRITEFUNCTION, &WriteBody);
  Set(e, CURLOPT_WRITEDATA, static_cast<void*>(&tr));
  Set(e, CURLOPT_HEADERFUNCTION, &HeaderLine);
  Set(e, CURLOPT_HEADERDATA, static_cast<void*>(&tr));
  Set(e, CURLOPT_USERAGENT, "Undercell");
  // "Name:" alone would remove a header libcurl adds itself; "Name;" is how it sends one empty.
  for (auto& [name, value] : r.headers)
    tr.headers = curl_slist_append(tr.headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
  if (r.method == "POST") {
    tr.postBody = std::move(r.body);
    Set(e, CURLOPT_POST, 1L);
    Set(e, CURLOPT_POSTFIELDS, tr.postBody.data());
    Set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(tr.postBody.size()));
    // libcurl would otherwise hold a larger body back for up to a second awaiting "100 Continue".
    tr.headers = curl_slist_append(tr.headers, "Expect:");
  }
  if (tr.headers) Set(e, CURLOPT_HTTPHEADER, tr.headers);

  if (CURLMcode mc = curl_multi_add_handle(Multi(multi_), e); mc != CURLM_OK) {
    curl_easy_cleanup(tr.easy);
    tr.easy = nullptr;
    Fail(tr, curl_multi_strerror(mc));
  }
  return id;
}

void HttpClient::Cancel(RequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  if (it->second->easy && multi_) curl_multi_remove_handle(Multi(multi_), it->second->easy);
  transfers_.erase(it);  // its entry in done_, if any, finds nothing
}

void HttpClient::Fail(Transfer& t, std::string reason) {
  t.response = Response{};
  t.response.error = std::move(reason);
  t.response.seconds = std::chrono::duration<double>(Clock::now() - t.start).count();
  log::Warn("http: {} {} failed: {} after {:.0f} ms", t.method, t.host.empty() ? "(no host)" : t.host,
            t.response.error, t.response.seconds * 1000);
  done_.push_back(t.id);
}

void HttpClient::Finish(Transfer& t, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  curl_multi_remove_handle(Multi(multi_), t.easy);
  if (code == CURLE_OK && !t.tooLarge) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.ok = true;
    t.response.status = static_cast<int>(status);
    t.response.seconds = std::chrono::duration<double>(Clock::now() - t.start).count();
    done_.push_back(t.id);
  } else {
    Fail(t, Reason(code, t.tooLarge));
  }
  curl_easy_cleanup(t.easy);
  t.easy = nullptr;
}

void HttpClient::Poll() {
  if (polling_) return;
  polling_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};

  if (multi_) {
    int running = 0;
    if (CURLMcode mc = curl_multi_perform(Multi(multi_), &running); mc != CURLM_OK)
      log::Error("http: libcurl could not advance its transfers: {}", curl_multi_strerror(mc));
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(Multi(multi_), &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
      if (t) Finish(*t, m->data.result);
    }
  }
  // Callbacks may Send (their requests wait for the next Poll) or Cancel (a cancelled one
  // still waiting here is skipped): so walk a copy of the finished ids, looking each one up.
  std::vector<RequestId> ready;
  ready.swap(done_);
  for (RequestId id : ready) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    t->done(t->response);
  }
}

}  // namespace engine::net
