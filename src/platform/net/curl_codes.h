#pragma once
// What libcurl's result codes mean to the mail and FTP clients alike.

#include <curl/curl.h>

namespace orv::net {

// The server or its certificate turned the session down (login, TLS): a refusal, not an
// input/output fault, so the caller's settings are what to look at.
inline bool IsLoginOrTlsRefusal(CURLcode rc) {
  switch (rc) {
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
      return true;
    default:
      return false;
  }
}

}  // namespace orv::net
