#include "base/Md5.h"

#include "base/Files.h"
#include "base/Text.h"

// Every object that is read gets a digest, and the provider look-up of the EVP interface costs more than the digest.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <system_error>

std::string vx_md5_sig_create(std::string_view bytes)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5_CTX context;
    MD5_Init(&context);
    MD5_Update(&context, bytes.data(), bytes.size());
    MD5_Final(digest, &context);

    constexpr char kDigits[] = "0123456789abcdef";
    std::string signature(2 * sizeof digest, '0');
    for (size_t i = 0; i < sizeof digest; ++i)
    {
        signature[2 * i] = kDigits[digest[i] >> 4];
        signature[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return signature;
}

bool vx_md5_file_sig_create(const std::string& path, std::string& signature)
{
    try
    {
        signature = vx_md5_sig_create(vxFileRead(path));
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

bool vx_md5_file_sig_compare(std::string_view left, std::string_view right)
{
    return vxEqualsIgnoringCase(left, right);
}
