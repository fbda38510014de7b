// A stand-in for the desktop's speech service on a Unix socket, for window tests of
// a service that misbehaves:
//   fake_speech_service silent SOCKET   takes connections and never answers
//   fake_speech_service dies SOCKET N   answers like the service, then quits after N
//                                       texts, as if killed
// It removes the socket when it ends and ends by itself after a minute.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int listenOn(const char* path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    unlink(path);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        std::perror("fake speech service");
        std::exit(1);
    }
    return fd;
}

bool send(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// One line of the protocol, without its CR LF; false when the client is gone.
bool readLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line += c;
    }
    return false;
}

// Commands in capitals: the protocol ignores their case.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string replyTo(const std::string& command) {
    if (command.rfind("LIST SYNTHESIS_VOICES", 0) == 0) {
        return "249-fake\ten\tnone\r\n249 OK VOICE LIST SENT\r\n";
    }
    if (command.rfind("SET SELF CLIENT_NAME", 0) == 0) return "208 OK CLIENT NAME SET\r\n";
    if (command.rfind("CANCEL", 0) == 0) return "213 OK CANCELED\r\n";
    if (command.rfind("QUIT", 0) == 0) return "231 HAPPY HACKING\r\n";
    return "200 OK\r\n";
}

// Answers one client until it leaves or `texts` texts have been spoken.
bool serve(int client, int& texts) {
    std::string line;
    while (readLine(client, line)) {
        const std::string command = upper(line);
        if (command == "SPEAK") {
            send(client, "230 OK RECEIVING DATA\r\n");
            while (readLine(client, line) && line != ".") {
            }
            send(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
            if (--texts <= 0) return false;
        } else if (!send(client, replyTo(command))) {
            return true;
        }
    }
    return true;
}

const char* socketPath = nullptr;

void removeSocket(int) {
    if (socketPath) unlink(socketPath);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_speech_service silent|dies SOCKET [TEXTS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    socketPath = argv[2];
    const int server = listenOn(socketPath);
    std::signal(SIGTERM, removeSocket);
    std::signal(SIGALRM, removeSocket);
    alarm(60);
    int texts = argc > 3 ? std::atoi(argv[3]) : 1;
    for (;;) {
        const int client = accept(server, nullptr, nullptr);
        if (client < 0) continue;
        if (mode == "silent") continue;  // held open, never answered
        const bool goOn = serve(client, texts);
        close(client);
        if (!goOn) break;
    }
    unlink(socketPath);
    return 0;
}
