#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sift {

/// RRSB (Rosin-Rammler-Sperling-Bennett) distribution Q(x) = 1 - exp(-(x / x')^n).
struct RrsbFit {
    double xPrime = 0;
    double n = 0;
    double r2 = 0; ///< of the linearised curve ln(-ln(1 - Q)) = n ln x - n ln x' (see SizeDistribution)
};

/// Log-normal distribution Q(x) = Phi((ln x - ln median) / sigmaLn).
struct LognormalFit {
    double median = 0;
    double sigmaLn = 0;
    double r2 = 0; ///< of the linearised curve Phi^-1(Q) = (ln x - ln median) / sigmaLn
};

/// One size class [lower, upper) (the last one closed): q the density, the class's share of the
/// weight divided by its width (per unit of size), and Q the share of the weight up to upper.
struct SizeClass {
    double lower = 0;
    double upper = 0;
    double q = 0;
    double Q = 0;
};

/// How the class boundaries are laid: count classes of equal width, or of equal ratio, from the
/// smallest value to the largest.
struct SizeClassing {
    int count = 20;
    bool logarithmic = true;
};

/// The particle-size distribution of a set of sizes.
///
/// The cumulative curve Q(x) puts each distinct value x_(i) of the sorted set at the middle of its step,
/// Q_i = (W_(i-1) + W_i) / (2 W), W_i the weight of the values up to x_(i) and W the whole weight (for
/// equal weights and no ties (i - 1/2) / n); x_p, the size at Q = p, is interpolated linearly between the two points
/// around p, and is the smallest value below Q_1 and the largest above Q_n. span = (x90 - x10) / x50. mean and sauter
/// are the number moments of the sizes: sum x / n and sum x^3 / sum x^2.
///
/// The fits are made by weighted maximum likelihood over the positive values (the RRSB one's n by
/// Newton's method, x' = (sum w x^n / sum w)^(1/n); the log-normal one's median exp(mean ln x) and sigmaLn
/// the standard deviation of ln x): unlike a least-squares line through the points of the linearised
/// curve, whose end points scatter widely, they recover the parameters of a sample within a percent or
/// two at 10 000 values. R^2 measures how straight the linearised curve is around the fitted line:
/// 1 - sum w (y_i - y(x_i))^2 / sum w (y_i - mean y)^2 over the points (x_i, y_i = the linearised Q_i).
struct SizeDistribution {
    std::size_t n = 0;
    double x10 = 0, x16 = 0, x50 = 0, x84 = 0, x90 = 0;
    double span = 0;
    double mean = 0;
    double sauter = 0;
    std::optional<RrsbFit> rrsb; ///< empty when the fit cannot be made
    std::optional<LognormalFit> lognormal;
    std::vector<SizeClass> classes;
};

/// Thrown when a distribution cannot be computed; the message is for the user.
class SizeDistributionError : public std::exception {
public:
    explicit SizeDistributionError(std::string message)
        : m_message(std::move(message))
    {
    }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

inline constexpr const char* kTooFewSizesMessage = "Для гранулометрического состава нужно не меньше двух значений.";

/// The distribution of sizes weighted by weights (empty: every value weighs 1, the number distribution
/// Q0; a volume distribution Q3 passes e.g. the equivalent diameters cubed), classed as classing asks
/// (logarithmic classes need a smallest value above 0, else equal-width classes are laid). Throws
/// SizeDistributionError for fewer than two values, negative or non-finite weights or a zero total
/// weight; std::invalid_argument when weights is neither empty nor as long as sizes. A fit that cannot be
/// made (fewer than two distinct positive values) is left empty.
SizeDistribution sizeDistribution(
    const std::vector<double>& sizes, const std::vector<double>& weights, const SizeClassing& classing);

/// The inverse of the standard normal distribution function, for 0 < p < 1.
double inverseNormal(double p);

} // namespace sift
