// The byte channel under the controller frames: a TLS client session over the
// transport callbacks, or the transport itself when TLS is off.
#pragma once

#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include "link/RandomPool.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Transport and random source of a channel. The receive callback returns the
// bytes received, 0 when the peer closed, -1 on an error or a time-out; the
// send callback returns the bytes sent, 0 on an error; the random callback
// fills the buffer and returns 0, or -1.
struct ChannelCallbacks {
    void* user = nullptr;
    int (*recv)(void* user, unsigned char* buffer, std::size_t length) = nullptr;
    int (*send)(void* user, const unsigned char* buffer, std::size_t length) = nullptr;
    int (*random)(void* user, unsigned char* buffer, std::size_t length) = nullptr;
};

// PEM texts of the authority that signs controllers' certificates, of the
// client certificate and of its key (PKCS#8, no pass phrase).
struct TlsCredentials {
    std::string caPem;
    std::string certPem;
    std::string keyPem;
    // Overwrites the texts (the key above all) before they are released.
    void Wipe();
};

// Errors of the channel itself, beside mbed TLS's own negative codes.
inline constexpr int kTlsErrNoPeerName = -0x7F01;   // TLS asked without a peer name
inline constexpr int kTlsErrNotReady = -0x7F02;     // read or write before the handshake

class TlsChannel {
public:
    // Bytes asked of one read: 1024 with TLS (the negotiated fragment length), 2048 without.
    static constexpr std::size_t kTlsChunk = 1024;
    static constexpr std::size_t kPlainChunk = 2048;

    TlsChannel();
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Sets the channel up for the next link: TLS on or off, the expected peer
    // name (certificate name and SNI), the credentials (taken over and wiped
    // after use) and the callbacks. Frees whatever a previous link left.
    void Configure(bool tlsOn, std::string peerName, TlsCredentials credentials,
                   const ChannelCallbacks& callbacks);
    // Runs the TLS handshake; 0 at once with TLS off. 0 or a negative error.
    int Handshake();
    // Reads one chunk of at most min(ChunkSize(), capacity) bytes: the bytes
    // read, 0 when the peer closed, or a negative error.
    int Read(unsigned char* buffer, std::size_t capacity);
    // Writes: with TLS all bytes or a negative error; without TLS one send of
    // the transport (which may take fewer bytes; 0 on an error).
    int Write(const unsigned char* buffer, std::size_t length);
    // Frees the session, the certificates and the key.
    void Reset();

    // Whether the handshake asks the peer for 1024-byte fragments: yes for
    // every new link (Configure); a retry may turn it off.
    void SetFragmentLengthAsked(bool asked) { askFragmentLength_ = asked; }
    bool FragmentLengthAsked() const { return askFragmentLength_; }
    // The last handshake failed because the peer split a handshake message
    // (a certificate chain) over the asked fragments: mbed TLS cannot put
    // such a message back together.
    bool HandshakeFailedOnSplit() const { return failedOnSplit_; }
    // The last handshake got as far as the controller's hello: whatever
    // failed after it, the controller speaks TLS.
    bool HandshakeHeardPeerHello() const { return heardPeerHello_; }
    // The first error of the last failed handshake: the retry that follows
    // it only meets the connection the peer closed meanwhile.
    int HandshakeFirstError() const { return firstError_; }
    // The description of the fatal alert the peer sent in the last
    // handshake (MBEDTLS_SSL_ALERT_MSG_*), or -1 when it sent none.
    int PeerAlert() const { return peerAlert_; }
    // Whether the peer's first bytes in the last handshake began a TLS
    // record: whatever failed next, the peer speaks TLS.
    bool HandshakeHeardTlsRecord() const;
    // The certificate checks that failed in the last handshake
    // (MBEDTLS_X509_BADCERT_* bits); 0 when they passed or did not run.
    std::uint32_t VerifyFlags() const;
    // The validity of the certificate the peer presented in the last
    // handshake, as "YYYY-MM-DD HH:MM:SS UTC"; empty when none was checked.
    const std::string& PeerValidFrom() const { return peerValidFrom_; }
    const std::string& PeerValidTo() const { return peerValidTo_; }

    // Notable events of the channel's links, oldest first: the last
    // kTraceLines of them, kept across links.
    static constexpr std::size_t kTraceLines = 32;
    void AddTrace(std::string line);
    const std::deque<std::string>& Trace() const { return trace_; }

    // Whether bytes the peer sent wait in the channel, read from the
    // transport but not yet by the caller; does not read.
    bool HoldsUnreadBytes() const;

    bool TlsOn() const { return tlsOn_; }
    std::size_t ChunkSize() const { return tlsOn_ ? kTlsChunk : kPlainChunk; }
    // Name of the negotiated cipher suite, or "" (tests and diagnostics).
    std::string CipherSuite() const;

private:
    int PrepareSession();
    int LoadCredentials();
    static int BioSend(void* self, const unsigned char* buffer, std::size_t length);
    static int BioRecv(void* self, unsigned char* buffer, std::size_t length);
    // The session's random source: the random callback's bytes, drawn in blocks.
    static int PooledRandom(void* self, unsigned char* buffer, std::size_t length);
    // Sends the records a write gathered; false when the transport failed
    // (the unsent rest is kept for the next write).
    bool FlushGathered();
    void DropBuffered();
    // Keeps the start of what the peer sent in the handshake, from the bytes
    // just read ahead.
    void NotePeerFirstBytes();
    // Called by the certificate check for each certificate of the peer's
    // chain: keeps the validity of the peer's own; changes no verdict.
    static int NotePeerCertificate(void* self, mbedtls_x509_crt* certificate, int depth, std::uint32_t* flags);

    bool tlsOn_ = false;
    bool credentialsLoaded_ = false;
    bool handshakeDone_ = false;
    bool askFragmentLength_ = true;
    bool failedOnSplit_ = false;
    bool heardPeerHello_ = false;
    int firstError_ = 0;
    int peerAlert_ = -1;
    // The first bytes the peer sent in the handshake, enough for a record's
    // type and version.
    unsigned char peerFirstBytes_[3] = {};
    std::size_t peerFirstCount_ = 0;
    std::string peerValidFrom_;
    std::string peerValidTo_;
    std::deque<std::string> trace_;
    std::string peerName_;
    TlsCredentials credentials_;
    ChannelCallbacks callbacks_;

    mbedtls_ssl_context ssl_;
    mbedtls_ssl_config config_;
    mbedtls_x509_crt caChain_;
    mbedtls_x509_crt ownCert_;
    mbedtls_pk_context ownKey_;
    // The session reads a record's header, then its body: both come from one
    // receive of what the transport holds, read ahead here.
    std::vector<unsigned char> readAhead_;
    std::size_t readAheadBegin_ = 0;
    std::size_t readAheadEnd_ = 0;
    // A frame larger than a fragment becomes several records: while a write
    // runs they are gathered and leave in one send.
    bool gathering_ = false;
    std::vector<unsigned char> gathered_;
    // Every record carries a fresh random IV: drawn from a pool the random
    // callback fills in blocks.
    RandomPool randomPool_;
};
