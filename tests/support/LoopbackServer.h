// A small http server on 127.0.0.1 for the download tests, one connection at a time.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace loopback {

// How long a held-back answer waits for its release.
constexpr DWORD kStallLimitMs = 15000;

// Winsock is bound at run time, so the test program needs no extra import library.
struct Winsock
{
    // decltype only borrows the signature and calling convention from the header, so naming the
    // function here creates no link-time reference to it.
    decltype(&::WSAStartup) startup = nullptr;
    decltype(&::WSACleanup) cleanup = nullptr;
    decltype(&::socket) socket = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::listen) listen = nullptr;
    decltype(&::getsockname) getsockname = nullptr;
    decltype(&::accept) accept = nullptr;
    decltype(&::select) select = nullptr;
    decltype(&::recv) recv = nullptr;
    decltype(&::send) send = nullptr;
    decltype(&::setsockopt) setsockopt = nullptr;
    decltype(&::shutdown) shutdown = nullptr;
    decltype(&::closesocket) closesocket = nullptr;
    HMODULE hModule = nullptr;

    // If the library can't be loaded, the pointers all stay null and Ready() answers false. The
    // module handle is kept for the rest of the process, because the bound pointers lead into that
    // module.
    Winsock()
    {
        hModule = ::LoadLibraryA("ws2_32.dll");
        if (!hModule)
            return;
        Bind(startup, "WSAStartup");
        Bind(cleanup, "WSACleanup");
        Bind(socket, "socket");
        Bind(bind, "bind");
        Bind(listen, "listen");
        Bind(getsockname, "getsockname");
        Bind(accept, "accept");
        Bind(select, "select");
        Bind(recv, "recv");
        Bind(send, "send");
        Bind(setsockopt, "setsockopt");
        Bind(shutdown, "shutdown");
        Bind(closesocket, "closesocket");
    }
    // F is deduced from the member passed in, so the cast restores that member's exact type. A
    // name that isn't exported leaves a null pointer, which Ready() detects.
    template <class F> void Bind(F& f, const char* pszName)
    {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(hModule, pszName)));
    }
    bool Ready() const
    {
        return startup && cleanup && socket && bind && listen && getsockname && accept && select && recv && send &&
               setsockopt && shutdown && closesocket;
    }
    // The single instance is built on the first call, and the language guarantees that this
    // happens once even if threads race for it.
    static const Winsock& Get()
    {
        static const Winsock ws;
        return ws;
    }
};

inline sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // On little-endian Windows the value 0x0100007F lies in memory as the bytes 7F 00 00 01, which
    // is the order the network expects.
    address.sin_addr.s_addr = ((u_long)1 << 24) | 127;  // 127.0.0.1 in network order
    // Swaps the two bytes by hand, so htons need not be bound: port 8080 is 0x1F90 and becomes
    // 0x901F. Port 0 stays 0, which lets bind pick a free port.
    address.sin_port = (u_short)(((port & 0xFF) << 8) | (port >> 8));
    return address;
}

inline unsigned short PortOf(const sockaddr_in& address)
{
    // The same swap undoes itself: 0x901F gives 0x1F90 again.
    const unsigned short n = address.sin_port;
    return (unsigned short)(((n & 0xFF) << 8) | (n >> 8));
}

inline std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // i * 7 alone would repeat every 256 bytes. The i / 251 term breaks that: with seed 11, byte 0
    // is 11 while byte 256 is (1792 + 11 + 1) & 0xFF = 12, so a lost or repeated block shows up in
    // a comparison.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
    return s;
}

// One connection at a time, each answered by its path and closed:
//   /file        200 with Content-Length and the body
//   /nolength    200 without Content-Length, the body ended by the close
//   /missing     404 with a small page
//   /short       200 announcing 4096 bytes, closed after 1000
//   /stall       200 announcing 2048 bytes: 1024, then the rest once released
//   /stallopen   as /stall without Content-Length: 700, then 300 more once released
//   /drawing     200 with Content-Length and m_drawing
//   /redirect    302 to /file
//   /loop        302 to itself, for ever
//   /endless     200 without Content-Length, a body that never ends (until the client goes)
//   /huge        200 announcing 2,000,000,000 bytes, sent until the client goes
class LoopbackServer
{
public:
    const std::string m_body = Pattern(3000, 11);
    const std::string m_stallBody = Pattern(2048, 5);
    const std::string m_openBody = Pattern(1000, 3);
    std::string m_drawing;  // served as /drawing; set before the first request

    // Setup stops at the first failing step and leaves m_port at 0. The destructor looks at what
    // was reached, so a half-built server is still torn down correctly.
    LoopbackServer() : ws(Winsock::Get())
    {
        // Both events are manual-reset and start unset; once set they stay set. They are created
        // before the first early return because the destructor uses them in any case.
        m_hPartial = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_hRelease = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!ws.Ready())
            return;
        WSADATA data;
        m_bStarted = ws.startup(MAKEWORD(2, 2), &data) == 0;
        if (!m_bStarted)
            return;
        m_listen = ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (m_listen == INVALID_SOCKET)
            return;
        sockaddr_in address = Loopback(0);
        int nLength = sizeof address;
        if (ws.bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ws.listen(m_listen, 8) != 0 ||
            ws.getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            return;
        // The port and the listening socket are in place before the thread starts, since Serve()
        // reads m_listen from its first pass.
        m_port = PortOf(address);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackServer()
    {
        // The order matters. The stop flag is raised before the event is set, so a stalled
        // Answer() wakes up, sees the flag and skips the rest of its body. The thread is joined
        // before the socket is closed, because Serve() still uses it until then.
        m_bStop = true;
        ::SetEvent(m_hRelease);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen != INVALID_SOCKET)
            ws.closesocket(m_listen);
        if (m_bStarted)
            ws.cleanup();
        ::CloseHandle(m_hPartial);
        ::CloseHandle(m_hRelease);
    }

    // The port is assigned after the last setup call that can return early, so a non-zero value
    // means the server is listening.
    bool Ready() const { return m_port != 0; }

    // A distinct address each time, so that no cached copy stands in for the download.
    std::string Url(const std::string& path)
    {
        // The first call for /file ends in "/file?n=1". ReadPath() cuts the path at the question
        // mark, so the counter has no effect on which answer is given.
        return "http://127.0.0.1:" + std::to_string(m_port) + path + "?n=" + std::to_string(++m_nUrls);
    }

    // A loopback port with nothing listening on it.
    static unsigned short ClosedPort()
    {
        // Winsock must already be started, as it is while a ready server exists, because nothing
        // here calls startup. If no socket can be made or bound, the result is 0.
        const Winsock& ws = Winsock::Get();
        SOCKET s = ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET)
            return 0;
        sockaddr_in address = Loopback(0);
        int nLength = sizeof address;
        unsigned short port = 0;
        if (ws.bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ws.getsockname(s, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
            port = PortOf(address);
        ws.closesocket(s);
        return port;
    }

    bool PartialSent() const { return ::WaitForSingleObject(m_hPartial, 0) == WAIT_OBJECT_0; }
    void Release() { ::SetEvent(m_hRelease); }
    // Holds back the next stalled answer again.
    void Rearm()
    {
        ::ResetEvent(m_hPartial);
        ::ResetEvent(m_hRelease);
    }
    int Requests() const { return m_nRequests.load(); }

private:
    void Serve()
    {
        while (!m_bStop)
        {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_listen, &readable);
            // The wait is cut to 100 ms so that the loop gets back to m_bStop when no client
            // connects. The set and the timeout are rebuilt on each pass because select overwrites
            // the set.
            timeval timeout = {0, 100 * 1000};
            if (ws.select(0, &readable, nullptr, nullptr, &timeout) != 1)
                continue;
            SOCKET client = ws.accept(m_listen, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            Answer(client);
            // Ends the sending side after the queued data. For /nolength and /stallopen this is
            // how the client learns that the body is complete.
            ws.shutdown(client, SD_SEND);
            ws.closesocket(client);
        }
    }

    // The request's path without its query; empty when no request came.
    std::string ReadPath(SOCKET client)
    {
        // Winsock takes this option as a DWORD in milliseconds. Without it a client that connects
        // and stays silent would block the only serving thread.
        DWORD dwTimeout = 5000;
        ws.setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof dwTimeout);
        std::string request;
        char buffer[1024];
        // The blank line may arrive split over two reads, so the whole text gathered so far is
        // searched, not just the newest piece.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
        {
            const int n = ws.recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // Other methods, and requests too short to hold "GET ", give an empty path, and Answer()
        // then closes without replying.
        if (request.compare(0, 4, "GET ") != 0)
            return std::string();
        // For "GET /file?n=3 HTTP/1.1" the search from index 4 stops at the question mark at index
        // 9, and substr(4, 5) gives "/file".
        const size_t end = request.find_first_of(" ?", 4);
        return end == std::string::npos ? std::string() : request.substr(4, end - 4);
    }

    // False when the client is gone.
    bool Send(SOCKET client, const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size())
        {
            const int n = ws.send(client, data.data() + sent, static_cast<int>(data.size() - sent), 0);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // A negative length leaves Content-Length out, so the client has to read until the connection
    // closes.
    static std::string Head(const char* pszStatus, long nLength)
    {
        std::string head = std::string("HTTP/1.1 ") + pszStatus +
                           "\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\n"
                           "Connection: close\r\n";
        if (nLength >= 0)
            head += "Content-Length: " + std::to_string(nLength) + "\r\n";
        return head + "\r\n";
    }

    void Answer(SOCKET client)
    {
        const std::string path = ReadPath(client);
        if (path.empty())
            return;
        ++m_nRequests;
        if (path == "/drawing")
        {
            Send(client, Head("200 OK", (long)m_drawing.size()) + m_drawing);
        }
        else if (path == "/file")
        {
            Send(client, Head("200 OK", (long)m_body.size()) + m_body);
        }
        else if (path == "/nolength")
        {
            Send(client, Head("200 OK", -1) + m_body);
        }
        else if (path == "/short")
        {
            Send(client, Head("200 OK", 4096) + m_body.substr(0, 1000));
        }
        else if (path == "/redirect" || path == "/loop")
        {
            const std::string target = path == "/loop" ? "/loop" : "/file";
            Send(client, "HTTP/1.1 302 Found\r\nLocation: " + target +
                             "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        }
        else if (path == "/endless" || path == "/huge")
        {
            // A client that stopped reading must not hold the server: a send that cannot go on gives up.
            DWORD dwTimeout = 200;
            ws.setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof dwTimeout);
            if (!Send(client, Head("200 OK", path == "/huge" ? 2000000000L : -1)))
                return;
            const std::string chunk = Pattern(65536, 9);
            while (!m_bStop && Send(client, chunk))
            {
            }
        }
        else if (path == "/stall" || path == "/stallopen")
        {
            const bool bLength = path == "/stall";
            const std::string& body = bLength ? m_stallBody : m_openBody;
            const size_t first = bLength ? 1024 : 700;
            Send(client, Head("200 OK", bLength ? (long)body.size() : -1) + body.substr(0, first));
            ::SetEvent(m_hPartial);
            ::WaitForSingleObject(m_hRelease, kStallLimitMs);
            if (!m_bStop)
                Send(client, body.substr(first));
        }
        else
        {
            const std::string page = "<html><body>Not here</body></html>";
            Send(client, Head("404 Not Found", (long)page.size()) + page);
        }
    }

    const Winsock& ws;
    SOCKET m_listen = INVALID_SOCKET;
    bool m_bStarted = false;
    unsigned short m_port = 0;
    // Atomic because the serving thread and the test's thread both use it; the same holds for the
    // request count.
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
    int m_nUrls = 0;
    HANDLE m_hPartial = nullptr;
    HANDLE m_hRelease = nullptr;
    std::thread m_thread;
};

} // namespace loopback
