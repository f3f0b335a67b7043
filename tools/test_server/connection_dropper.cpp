/*
 * Ends one live connection by walking the process's own descriptors in /proc, which ties it to
 * Linux, and matching both ends of each socket.
 */
#include "test_server/connection_dropper.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace tavrik::testserver {

namespace {

// The lookup fails on anything that is not a socket, which is how files and pipes drop out. Only
// IPv4 matches; a null address accepts any.
bool hasAddress(int fd, int (*lookup)(int, sockaddr*, socklen_t*), int port, const std::string* address)
{
    sockaddr_in name{};
    socklen_t length = sizeof(name);
    if (lookup(fd, reinterpret_cast<sockaddr*>(&name), &length) != 0 || name.sin_family != AF_INET)
        return false;
    if (ntohs(name.sin_port) != port)
        return false;
    if (!address)
        return true;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &name.sin_addr, text, sizeof(text));
    return *address == text;
}

} // namespace

void dropConnection(int localPort, const std::string& remoteAddress, int remotePort)
{
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return;
    while (const dirent* entry = readdir(descriptors)) {
        const int fd = std::atoi(entry->d_name);
        // "." and ".." become 0 and are skipped here too.
        if (fd <= 2 || fd == dirfd(descriptors))
            continue;
        // A listening socket shares the local port but has no peer, so the second test excludes
        // it.
        if (hasAddress(fd, getsockname, localPort, nullptr) &&
            hasAddress(fd, getpeername, remotePort, &remoteAddress)) {
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(descriptors);
}

} // namespace tavrik::testserver
