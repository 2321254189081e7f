// Literal operands: integers, booleans, re-escaped character and string
// literals, and decimal literals written so that the code generator reads
// them back as the same double.
#include "VornIR/VornIR.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Scientific digits of value: "d.ddde±x", shortest exact when precision < 0.
std::string scientific(double value, int precision) {
    char buffer[64];
    const auto result =
        precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific)
                      : std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, precision);
    return std::string(buffer, result.ptr);
}

// The significant digits of a scientific text, without point or trailing
// zeros, and the power of ten of the first one.
void splitScientific(const std::string& text, std::string& digits, int& exponent) {
    const std::string::size_type e = text.find('e');
    digits.clear();
    for (std::string::size_type i = 0; i < e; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    exponent = std::atoi(text.c_str() + e + 1);
}

// Places digits d1 d2 ... with d1 at 10^exponent, as "int.frac" with at
// least one digit on each side and no exponent.
std::string positional(const std::string& digits, int exponent) {
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        return digits + std::string(integerDigits - digits.size(), '0') + ".0";
    }
    return digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

// Digits with exactly one decimal point: the 15 significant digits of
// "%.15g" when they read back as the same double, the shortest exact digits
// otherwise. A literal too large for a double (infinity) becomes a number
// just as far out of range, which reads back as infinity again.
std::string decimalLiteral(double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    value = std::fabs(value);
    if (std::isinf(value)) {
        return sign + "1" + std::string(309, '0') + ".0";
    }
    std::string text = scientific(value, 14);
    if (std::strtod(text.c_str(), nullptr) != value) {
        text = scientific(value, -1);
    }
    std::string digits;
    int exponent = 0;
    splitScientific(text, digits, exponent);
    if (digits == "0") {
        exponent = 0;
    }
    return sign + positional(digits, exponent);
}

} // namespace

bool VornIR::isLiteral(Node* node) {
    const NodeKind kind = node->getNodeKind();
    return kind == NodeKind::IntLiteral || kind == NodeKind::DecimalLiteral ||
           kind == NodeKind::StringLiteral || kind == NodeKind::CharacterLiteral ||
           kind == NodeKind::BooleanLiteral;
}

IRRef VornIR::literal(Node* node) {
    const NodeKind kind = node->getNodeKind();
    if (kind == NodeKind::StringLiteral) {
        return spelled(IRRefKind::String, quote(node->getStringValue(), '"'), 0);
    }
    if (kind == NodeKind::CharacterLiteral) {
        return spelled(IRRefKind::Character, quote(std::string(1, node->getCharValue()), '\''),
                       static_cast<unsigned char>(node->getCharValue()));
    }
    if (kind == NodeKind::DecimalLiteral) {
        return spelled(IRRefKind::Double, decimalLiteral(node->getDoubleValue()), 0);
    }
    if (kind == NodeKind::BooleanLiteral) {
        return spelled(IRRefKind::Boolean, node->valueAsString(), node->getBoolValue());
    }
    return spelled(IRRefKind::Integer, node->valueAsString(), node->getIntValue());
}

// Only backslash, this literal's delimiter, line feed, carriage return and
// tab are escaped; every other byte stands for itself.
std::string VornIR::quote(const std::string& value, char delimiter) {
    std::string quoted(1, delimiter);
    for (char c : value) {
        if (c == '\\' || c == delimiter) {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else {
            quoted += c;
        }
    }
    quoted += delimiter;
    return quoted;
}
