#pragma once

#include <string>
#include <vector>

// LANGQUE_CONNECT_TO: where connections to outside hosts really go, for tests and self-hosters. A
// comma-separated list of HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT entries (libcurl's
// CURLOPT_CONNECT_TO form; an empty HOST or PORT matches any). Only the connection moves: the
// address, the Host line, the TLS name and the cookies stay those of the address asked for.

// The entries of a list, each trimmed of spaces; empty entries dropped.
std::vector<std::string> parseConnectionRedirects(const std::string& list);

// The entries of LANGQUE_CONNECT_TO, read once, at first use (start-up).
const std::vector<std::string>& connectionRedirects();
