#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// What every fuzz target shares: reading typed values off the input bytes, and stopping with a
// report when an invariant breaks. Both the libFuzzer build and the replay driver use it.

// An invariant that must hold for every input: a broken one aborts, which libFuzzer reports as
// a finding (and saves the input) and which fails the replay test.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzInput::fail(#condition, (detail), __FILE__, __LINE__);                             \
    } while (false)

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_size == 0; }
    std::size_t remaining() const { return m_size; }

    // The next sizeof(T) bytes as a T; missing bytes read as zero.
    template <typename T> T take()
    {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), m_size);
        if (n > 0)
            std::memcpy(bytes, m_data, n);
        advance(n);
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    std::uint8_t takeByte() { return take<std::uint8_t>(); }

    // A value from lowest to highest, both included.
    int takeInt(int lowest, int highest)
    {
        const std::uint32_t span = std::uint32_t(highest - lowest) + 1;
        return lowest + int(take<std::uint32_t>() % span);
    }

    // The next `count` bytes, fewer at the end.
    QByteArray takeBytes(std::size_t count)
    {
        const std::size_t n = std::min(count, m_size);
        QByteArray bytes(reinterpret_cast<const char*>(m_data), qsizetype(n));
        advance(n);
        return bytes;
    }

    // Bytes up to the next 0xFF byte (dropped) or the end, at most `limit` of them.
    QByteArray takeField(std::size_t limit = std::numeric_limits<std::size_t>::max())
    {
        std::size_t n = 0;
        while (n < m_size && n < limit && m_data[n] != 0xFF)
            ++n;
        QByteArray field(reinterpret_cast<const char*>(m_data), qsizetype(n));
        advance(n);
        if (m_size > 0 && m_data[0] == 0xFF)
            advance(1);
        return field;
    }

    QByteArray takeRest()
    {
        QByteArray rest(reinterpret_cast<const char*>(m_data), qsizetype(m_size));
        advance(m_size);
        return rest;
    }

    // Any long double that arithmetic can produce: every sign, exponent and fraction, with the
    // integer bit set as the 80-bit format requires (so no unnormals or pseudo-denormals).
    long double takeLongDouble()
    {
        auto mantissa = take<std::uint64_t>();
        const auto signAndExponent = take<std::uint16_t>();
        if ((signAndExponent & 0x7FFF) == 0)
            mantissa &= ~(std::uint64_t(1) << 63);
        else
            mantissa |= std::uint64_t(1) << 63;
        long double value = 0;
        static_assert(sizeof(long double) >= 10);
        std::memcpy(&value, &mantissa, sizeof mantissa);
        std::memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, sizeof signAndExponent);
        return value;
    }

    [[noreturn]] static void fail(const char* condition, const QString& detail, const char* file,
                                  int line)
    {
        std::fprintf(stderr, "%s:%d: broken invariant: %s\n  %s\n", file, line, condition,
                     detail.toUtf8().constData());
        std::fflush(stderr);
        std::abort();
    }

private:
    void advance(std::size_t n)
    {
        m_data += n;
        m_size -= n;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
};

// The text of a value for a report: every character outside printable ASCII as \uXXXX.
inline QString visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}
