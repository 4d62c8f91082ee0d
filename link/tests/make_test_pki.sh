#!/usr/bin/env bash
# Makes the throw-away PKI of the link tests in folder $1: an authority
# (RSA-4096, v3, SHA-256), a client certificate signed by it (RSA-2048, key in
# PKCS#8), controller certificates named with the identification text
# 12345678123456, one otherwise named, one from a foreign authority, two
# named with identifications of their own (server-<identification>), one on
# an ECDSA P-256 key (which the client's suites cannot use), one valid only
# in 2020 and 2021, one valid only from 2090, one on an RSA-1024 key (too
# short for the client's check), and a 1024-bit DHE group.
set -euo pipefail
dir="$1"
mkdir -p "$dir"
cd "$dir"
rm -f ./*.pem ./*.key ./*.csr ./*.srl
name=12345678123456
days=3650

authority() { # key-bits file-stem common-name
    openssl req -x509 -new -newkey "rsa:$1" -nodes -sha256 -days $days \
        -keyout "$2.key" -out "$2.pem" -subj "/CN=$3" 2>/dev/null
}

signed() { # stem common-name authority-stem [key-algorithm key-option]
    openssl genpkey -algorithm "${4:-RSA}" -pkeyopt "${5:-rsa_keygen_bits:2048}" -out "$1.key" 2>/dev/null
    openssl req -new -key "$1.key" -subj "/CN=$2" -out "$1.csr"
    openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial \
        -sha256 -days $days -out "$1.pem" 2>/dev/null
    rm -f "$1.csr"
}

authority 4096 ca "K52 test authority"
authority 2048 foreign-ca "Foreign test authority"

# Version 1 certificates, no chain sent: with the 1024-byte fragments that the
# client negotiates, a certificate message must fit in one TLS record.
signed client "K52 test workshop" ca
signed server "$name" ca
signed other-server other-controller ca
signed foreign-server "$name" foreign-ca
signed ec-server "$name" ca EC ec_paramgen_curve:P-256
# Controllers that a workshop must tell from any other on the machine.
for own in 76543218765432 13572461357246; do
    signed "server-$own" "$own" ca
done

# Set dates need the authority's own command, which keeps a small database.
dated() { # stem start end
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2>/dev/null
    openssl req -new -key "$1.key" -subj "/CN=$name" -out "$1.csr"
    mkdir -p dated
    : >dated/index.txt
    printf '[ca]\ndefault_ca=dated\n[dated]\ndatabase=dated/index.txt\nnew_certs_dir=dated\n' >dated/ca.cnf
    printf 'serial=dated/serial\ndefault_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n' \
        >>dated/ca.cnf
    echo 01 >dated/serial
    openssl ca -batch -notext -config dated/ca.cnf -cert ca.pem -keyfile ca.key -in "$1.csr" \
        -startdate "$2" -enddate "$3" -out "$1.pem" 2>/dev/null
    rm -rf dated "$1.csr"
}
dated expired-server 20200101000000Z 20211231235959Z
dated future-server 20900101000000Z 20991231235959Z
signed weak-server "$name" ca RSA rsa_keygen_bits:1024
rm -f ./*.srl

# A 1024-bit DHE group, which the client must refuse.
openssl dhparam -out dh1024.pem 1024 2>/dev/null
touch stamp
