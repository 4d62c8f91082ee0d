#include "link/TlsChannel.h"

#include <mbedtls/net_sockets.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The only suites a controller is offered, in this order.
const int kCipherSuites[] = {
    MBEDTLS_TLS_RSA_WITH_AES_128_CBC_SHA,     // 0x002F
    MBEDTLS_TLS_DHE_RSA_WITH_AES_128_CBC_SHA, // 0x0033
    0,
};

constexpr unsigned int kMinDhmBits = 2048;

// What one receive may take from the transport: several records of the
// negotiated 1024-byte fragments (a reply is a few of them).
constexpr std::size_t kReadAheadBytes = 16 * 1024;

void WipeString(std::string& text)
{
    if (!text.empty())
        mbedtls_platform_zeroize(text.data(), text.size());
    text.clear();
    text.shrink_to_fit();
}

// mbed TLS parses PEM only with its terminating NUL counted in the length.
int ParsePemChain(mbedtls_x509_crt* chain, const std::string& pem)
{
    return mbedtls_x509_crt_parse(chain, reinterpret_cast<const unsigned char*>(pem.c_str()),
                                  pem.size() + 1);
}

// Certificates give their times in UTC.
std::string TimeText(const mbedtls_x509_time& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", time.year, time.mon, time.day, time.hour,
                  time.min, time.sec);
    return text;
}

} // namespace

void TlsCredentials::Wipe()
{
    WipeString(caPem);
    WipeString(certPem);
    WipeString(keyPem);
}

TlsChannel::TlsChannel()
{
    mbedtls_ssl_init(&ssl_);
    mbedtls_ssl_config_init(&config_);
    mbedtls_x509_crt_init(&caChain_);
    mbedtls_x509_crt_init(&ownCert_);
    mbedtls_pk_init(&ownKey_);
}

TlsChannel::~TlsChannel()
{
    Reset();
}

void TlsChannel::Configure(bool tlsOn, std::string peerName, TlsCredentials credentials,
                           const ChannelCallbacks& callbacks)
{
    Reset();
    tlsOn_ = tlsOn;
    askFragmentLength_ = true;
    peerName_ = std::move(peerName);
    credentials_ = std::move(credentials);
    callbacks_ = callbacks;
}

void TlsChannel::Reset()
{
    mbedtls_ssl_free(&ssl_);
    mbedtls_ssl_init(&ssl_);
    mbedtls_ssl_config_free(&config_);
    mbedtls_ssl_config_init(&config_);
    mbedtls_x509_crt_free(&caChain_);
    mbedtls_x509_crt_init(&caChain_);
    mbedtls_x509_crt_free(&ownCert_);
    mbedtls_x509_crt_init(&ownCert_);
    mbedtls_pk_free(&ownKey_);
    mbedtls_pk_init(&ownKey_);
    credentials_.Wipe();
    credentialsLoaded_ = false;
    handshakeDone_ = false;
    DropBuffered();
}

void TlsChannel::DropBuffered()
{
    // Session bytes: wiped like the rest of the session.
    if (!readAhead_.empty())
        mbedtls_platform_zeroize(readAhead_.data(), readAhead_.size());
    readAheadBegin_ = readAheadEnd_ = 0;
    gathering_ = false;
    if (!gathered_.empty())
        mbedtls_platform_zeroize(gathered_.data(), gathered_.size());
    gathered_.clear();
    randomPool_.Wipe();
}

int TlsChannel::LoadCredentials()
{
    int error = ParsePemChain(&caChain_, credentials_.caPem);
    if (error == 0)
        error = ParsePemChain(&ownCert_, credentials_.certPem);
    if (error == 0)
        error = mbedtls_pk_parse_key(&ownKey_,
                                     reinterpret_cast<const unsigned char*>(credentials_.keyPem.c_str()),
                                     credentials_.keyPem.size() + 1, nullptr, 0);
    // The texts are not needed once parsed (or refused).
    credentials_.Wipe();
    return error;
}

int TlsChannel::PrepareSession()
{
    // Without a name mbed TLS would accept any certificate of the authority.
    if (peerName_.empty())
        return kTlsErrNoPeerName;
    if (!credentialsLoaded_) {
        if (int error = LoadCredentials(); error != 0)
            return error;
        credentialsLoaded_ = true;
    }
    mbedtls_ssl_config_free(&config_);
    mbedtls_ssl_config_init(&config_);
    if (int error = mbedtls_ssl_config_defaults(&config_, MBEDTLS_SSL_IS_CLIENT,
                                                MBEDTLS_SSL_TRANSPORT_STREAM,
                                                MBEDTLS_SSL_PRESET_DEFAULT);
        error != 0)
        return error;
    mbedtls_ssl_conf_authmode(&config_, MBEDTLS_SSL_VERIFY_REQUIRED);
    // TLS 1.0 and 1.1 are broken; controllers speak 1.2. A DHE group below
    // 2048 bits is within reach of an eavesdropper.
    mbedtls_ssl_conf_min_version(&config_, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_dhm_min_bitlen(&config_, kMinDhmBits);
    if (askFragmentLength_) {
        if (int error = mbedtls_ssl_conf_max_frag_len(&config_, MBEDTLS_SSL_MAX_FRAG_LEN_1024); error != 0)
            return error;
    }
    mbedtls_ssl_conf_rng(&config_, PooledRandom, this);
    mbedtls_ssl_conf_ciphersuites(&config_, kCipherSuites);
    mbedtls_ssl_conf_ca_chain(&config_, &caChain_, nullptr);
    mbedtls_ssl_conf_verify(&config_, NotePeerCertificate, this);
    if (int error = mbedtls_ssl_conf_own_cert(&config_, &ownCert_, &ownKey_); error != 0)
        return error;
    if (int error = mbedtls_ssl_setup(&ssl_, &config_); error != 0)
        return error;
    // Both the certificate name check and the server name indication.
    if (int error = mbedtls_ssl_set_hostname(&ssl_, peerName_.c_str()); error != 0)
        return error;
    mbedtls_ssl_set_bio(&ssl_, this, BioSend, BioRecv, nullptr);
    return 0;
}

int TlsChannel::Handshake()
{
    if (!tlsOn_)
        return 0;
    handshakeDone_ = false;
    failedOnSplit_ = false;
    heardPeerHello_ = false;
    firstError_ = 0;
    peerAlert_ = -1;
    peerFirstCount_ = 0;
    peerValidFrom_.clear();
    peerValidTo_.clear();
    mbedtls_ssl_free(&ssl_);
    mbedtls_ssl_init(&ssl_);
    DropBuffered();
    if (int error = PrepareSession(); error != 0)
        return error;

    int hardErrors = 0;
    for (;;) {
        const int result = mbedtls_ssl_handshake(&ssl_);
        if (result == 0)
            break;
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue; // our callbacks never ask for this; kept for other transports
        // mbed TLS answers a handshake message longer than its record (a
        // chain in 1024-byte fragments) with "feature unavailable".
        if (hardErrors == 0 && askFragmentLength_ && result == MBEDTLS_ERR_SSL_FEATURE_UNAVAILABLE)
            failedOnSplit_ = true;
        if (ssl_.state > MBEDTLS_SSL_SERVER_HELLO)
            heardPeerHello_ = true;
        if (hardErrors == 0) {
            firstError_ = result;
            // The alert's level and description are the record's message.
            if (result == MBEDTLS_ERR_SSL_FATAL_ALERT_MESSAGE && ssl_.in_msg)
                peerAlert_ = ssl_.in_msg[1];
        }
        if (++hardErrors == 2)
            return result;
    }
    handshakeDone_ = true;
    return 0;
}

bool TlsChannel::HandshakeHeardTlsRecord() const
{
    if (peerFirstCount_ < sizeof peerFirstBytes_)
        return false;
    const unsigned char type = peerFirstBytes_[0];
    // change_cipher_spec, alert, handshake or application data, in a record
    // of SSL 3.0 up to TLS 1.3.
    return type >= MBEDTLS_SSL_MSG_CHANGE_CIPHER_SPEC && type <= MBEDTLS_SSL_MSG_APPLICATION_DATA &&
           peerFirstBytes_[1] == MBEDTLS_SSL_MAJOR_VERSION_3 && peerFirstBytes_[2] <= 4;
}

int TlsChannel::NotePeerCertificate(void* self, mbedtls_x509_crt* certificate, int depth, std::uint32_t*)
{
    auto* channel = static_cast<TlsChannel*>(self);
    if (depth == 0 && certificate) {
        channel->peerValidFrom_ = TimeText(certificate->valid_from);
        channel->peerValidTo_ = TimeText(certificate->valid_to);
    }
    return 0;
}

std::uint32_t TlsChannel::VerifyFlags() const
{
    if (!tlsOn_)
        return 0;
    const std::uint32_t flags = mbedtls_ssl_get_verify_result(&ssl_);
    // mbed TLS answers all ones when no certificate was checked.
    return flags == static_cast<std::uint32_t>(-1) ? 0 : flags;
}

void TlsChannel::AddTrace(std::string line)
{
    trace_.push_back(std::move(line));
    while (trace_.size() > kTraceLines)
        trace_.pop_front();
}

int TlsChannel::Read(unsigned char* buffer, std::size_t capacity)
{
    const std::size_t length = capacity < ChunkSize() ? capacity : ChunkSize();
    if (!tlsOn_)
        return callbacks_.recv(callbacks_.user, buffer, length);
    if (!handshakeDone_)
        return kTlsErrNotReady;
    int result;
    do {
        result = mbedtls_ssl_read(&ssl_, buffer, length);
    } while (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE);
    return result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY ? 0 : result;
}

bool TlsChannel::HoldsUnreadBytes() const
{
    if (readAheadBegin_ != readAheadEnd_)
        return true;
    // Application data decrypted and not read, or a record taken in and not processed.
    return tlsOn_ && handshakeDone_ &&
           (mbedtls_ssl_get_bytes_avail(&ssl_) > 0 || mbedtls_ssl_check_pending(&ssl_) != 0);
}

int TlsChannel::Write(const unsigned char* buffer, std::size_t length)
{
    if (length > INT_MAX)
        return MBEDTLS_ERR_SSL_BAD_INPUT_DATA;
    if (!tlsOn_)
        return callbacks_.send(callbacks_.user, buffer, length);
    if (!handshakeDone_)
        return kTlsErrNotReady;
    // Records that a failed send left behind go first, as mbed TLS would
    // send its own unsent record first.
    if (!gathered_.empty() && !FlushGathered())
        return MBEDTLS_ERR_NET_SEND_FAILED;
    std::size_t written = 0;
    gathering_ = true;
    while (written < length) {
        const int result = mbedtls_ssl_write(&ssl_, buffer + written, length - written);
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue;
        if (result < 0) {
            FlushGathered(); // the records made so far leave, as they would have one by one
            return result;
        }
        written += static_cast<std::size_t>(result);
    }
    return FlushGathered() ? static_cast<int>(length) : MBEDTLS_ERR_NET_SEND_FAILED;
}

int TlsChannel::PooledRandom(void* self, unsigned char* buffer, std::size_t length)
{
    auto* channel = static_cast<TlsChannel*>(self);
    const ChannelCallbacks& callbacks = channel->callbacks_;
    const auto fill = [&callbacks](unsigned char* pool, std::size_t size) {
        return callbacks.random(callbacks.user, pool, size) == 0;
    };
    return channel->randomPool_.Take(buffer, length, fill) ? 0 : -1;
}

bool TlsChannel::FlushGathered()
{
    gathering_ = false;
    std::size_t done = 0;
    while (done < gathered_.size()) {
        const int n = callbacks_.send(callbacks_.user, gathered_.data() + done, gathered_.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // What did not leave stays for the next write: the session has counted
    // those records, the peer must still get them.
    gathered_.erase(gathered_.begin(), gathered_.begin() + static_cast<std::ptrdiff_t>(done));
    return gathered_.empty();
}

std::string TlsChannel::CipherSuite() const
{
    if (!tlsOn_ || !handshakeDone_)
        return {};
    const char* name = mbedtls_ssl_get_ciphersuite(&ssl_);
    return name ? name : "";
}

int TlsChannel::BioSend(void* self, const unsigned char* buffer, std::size_t length)
{
    auto* channel = static_cast<TlsChannel*>(self);
    if (length > INT_MAX)
        length = INT_MAX;
    if (channel->gathering_) {
        channel->gathered_.insert(channel->gathered_.end(), buffer, buffer + length);
        return static_cast<int>(length);
    }
    const ChannelCallbacks& callbacks = channel->callbacks_;
    const int sent = callbacks.send(callbacks.user, buffer, length);
    // mbed TLS reads 0 as "nothing sent yet, call again": an error must be negative.
    return sent > 0 ? sent : MBEDTLS_ERR_NET_SEND_FAILED;
}

void TlsChannel::NotePeerFirstBytes()
{
    const std::size_t count = std::min(sizeof peerFirstBytes_ - peerFirstCount_, readAheadEnd_);
    std::memcpy(peerFirstBytes_ + peerFirstCount_, readAhead_.data(), count);
    peerFirstCount_ += count;
}

int TlsChannel::BioRecv(void* self, unsigned char* buffer, std::size_t length)
{
    auto* channel = static_cast<TlsChannel*>(self);
    if (channel->readAheadBegin_ == channel->readAheadEnd_) {
        if (channel->readAhead_.empty())
            channel->readAhead_.resize(kReadAheadBytes);
        const ChannelCallbacks& callbacks = channel->callbacks_;
        const int got = callbacks.recv(callbacks.user, channel->readAhead_.data(), channel->readAhead_.size());
        // A time-out is a hard error, never "want read": a silent peer ends the session.
        if (got < 0)
            return MBEDTLS_ERR_NET_RECV_FAILED;
        if (got == 0)
            return 0;
        channel->readAheadBegin_ = 0;
        channel->readAheadEnd_ = std::min(static_cast<std::size_t>(got), channel->readAhead_.size());
        if (!channel->handshakeDone_)
            channel->NotePeerFirstBytes();
    }
    const std::size_t count = std::min(length, channel->readAheadEnd_ - channel->readAheadBegin_);
    std::memcpy(buffer, channel->readAhead_.data() + channel->readAheadBegin_, count);
    channel->readAheadBegin_ += count;
    return static_cast<int>(count);
}
