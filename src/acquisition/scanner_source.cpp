/*
 * Drives one SANE device through opening, option setup and a frame-by-frame read. prepare() pushes
 * the choices stored on ScannerSource into device options, which are found by their SANE name each
 * time. Numeric requests are snapped to the option's range or word list before they are set.
 * transferFrames() runs sane_start, sane_get_parameters and sane_read once per frame, building RGB
 * from single-channel frames. TransferGuard ties the ScanStop to the handle and cancels the
 * operation on every exit, and transfer() then closes the device, so each scan reopens it through
 * prepare().
 */
#include "acquisition/scanner_source.h"

#include "acquisition/scan_frames.h"
#include "acquisition/scanner_manager.h"
#include "base/image_error.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

namespace sift::scan {

namespace {

// m_handle is stored as void* in the class; every SANE call converts it back through this cast.
SANE_Handle handleOf(void* handle)
{
    return static_cast<SANE_Handle>(handle);
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Mode names the backends use for each kind of scan, most common first.
const std::vector<std::string> kLineartNames = { "lineart", "binary", "black & white", "black and white", "line art" };
const std::vector<std::string> kGrayNames = { "gray", "grey", "grayscale", "greyscale", "gray8" };
const std::vector<std::string> kColorNames = { "color", "colour", "rgb", "24bit color", "color24" };

// Returns the device's own spelling of the first wanted name it offers. The wanted list is the
// outer loop, so its order sets the priority. Only the device side is lowercased, so wanted
// entries must already be lower case. Returns nothing when the option has no string-list
// constraint.
std::optional<std::string> offeredName(const SANE_Option_Descriptor* desc, const std::vector<std::string>& wanted)
{
    if (desc->constraint_type != SANE_CONSTRAINT_STRING_LIST || !desc->constraint.string_list)
        return std::nullopt;
    for (const std::string& want : wanted)
        for (const SANE_String_Const* s = desc->constraint.string_list; *s; ++s)
            if (lowered(*s) == want)
                return std::string(*s);
    return std::nullopt;
}

bool usable(const SANE_Option_Descriptor* desc)
{
    return desc && SANE_OPTION_IS_ACTIVE(desc->cap) && SANE_OPTION_IS_SETTABLE(desc->cap);
}

// FIXED words are 16.16 fixed point and are unfixed to doubles; INT and BOOL words are taken as
// they are.
double wordValue(const SANE_Option_Descriptor* desc, SANE_Word word)
{
    return desc->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

/// The value the option's constraint allows that is nearest to value.
double constrained(const SANE_Option_Descriptor* desc, double value)
{
    // Clamps the value, then rounds it to the nearest step counted from the minimum; the min with
    // hi keeps rounding up from passing the maximum. Example: range 75..600 step 50 and value 310
    // give 75 + round(4.7) * 50 = 325.
    if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range) {
        const SANE_Range& r = *desc->constraint.range;
        const double lo = wordValue(desc, r.min);
        const double hi = wordValue(desc, r.max);
        const double quant = wordValue(desc, r.quant);
        value = std::clamp(value, lo, hi);
        if (quant > 0)
            value = std::min(hi, lo + std::nearbyint((value - lo) / quant) * quant);
    } else if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST && desc->constraint.word_list) {
        const SANE_Word* list = desc->constraint.word_list;
        double best = value;
        double bestDistance = INFINITY;
        // list[0] holds the entry count, and the entries follow at 1..n. A strict < keeps the
        // first of two equally near entries, and an empty list leaves the value unchanged.
        for (int i = 1; i <= list[0]; ++i) {
            const double v = wordValue(desc, list[i]);
            if (std::fabs(v - value) < bestDistance) {
                bestDistance = std::fabs(v - value);
                best = v;
            }
        }
        value = best;
    }
    return value;
}

FrameKind frameKind(SANE_Frame frame)
{
    switch (frame) {
    case SANE_FRAME_GRAY:
        return FrameKind::Gray;
    case SANE_FRAME_RGB:
        return FrameKind::Rgb;
    case SANE_FRAME_RED:
        return FrameKind::Red;
    case SANE_FRAME_GREEN:
        return FrameKind::Green;
    case SANE_FRAME_BLUE:
        return FrameKind::Blue;
    default:
        // Any other frame type cannot be assembled, so the transfer ends as Failed through the
        // ImageError handler.
        throw ImageError("Сканер передал изображение в неизвестном формате.");
    }
}

/// Brings a transfer to the depth the chosen mode asks for.
Picture toModeDepth(Picture picture, std::optional<ScanMode> mode)
{
    if (!mode)
        return picture;
    const int bits = picture.bitsPerPixel();
    switch (*mode) {
    case ScanMode::Lineart:
        return bits == 1 ? std::move(picture) : picture.toBit1();
    case ScanMode::Gray:
        // Grey from a 24-bit transfer goes through greyFromColour, and a 1-bit transfer is widened
        // to 24 bits first. Any other depth, such as an 8-bit grey frame, passes unchanged.
        if (bits == 24)
            return greyFromColour(picture);
        return bits == 1 ? greyFromColour(picture.toBit24()) : std::move(picture);
    case ScanMode::Palette:
        return bits == 24 ? picture.toBit8() : std::move(picture);
    case ScanMode::Color:
        return bits == 24 ? std::move(picture) : picture.toBit24();
    }
    return picture;
}

/// Ends the device's operation and lets go of the stop token on every way out of a transfer.
class TransferGuard {
public:
    // Binds the stop token to this handle for the guard's lifetime; the destructor detaches it
    // before calling sane_cancel.
    TransferGuard(SANE_Handle handle, ScanStop& stop)
        : m_handle(handle)
        , m_stop(stop)
    {
        m_stop.attach(handle);
    }
    ~TransferGuard()
    {
        m_stop.detach();
        sane_cancel(m_handle); // also required after a transfer that completed
    }
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

private:
    SANE_Handle m_handle;
    ScanStop& m_stop;
};

} // namespace

ScannerSource::ScannerSource(ScannerManager& manager)
    : m_manager(manager)
{
}

ScannerSource::~ScannerSource()
{
    close();
}

// The manager's default choice is opened and then labelled with its display name. This overwrite
// matters because open() keeps the old display name when the device name has not changed.
bool ScannerSource::openDefault(const std::string& remembered)
{
    const std::optional<ScannerDevice> device = m_manager.defaultDevice(remembered);
    if (!device)
        return false;
    if (!open(device->name))
        return false;
    m_sourceName = device->displayName();
    return true;
}

bool ScannerSource::open(const std::string& deviceName)
{
    // Any device already open is closed first, so one source never holds two handles.
    close();
    if (!m_manager.answered())
        return false;
    SANE_Handle handle = nullptr;
    if (sane_open(deviceName.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
        return false;
    m_handle = handle;
    // The display name is looked up only for a new device name; reopening the same name keeps what
    // was stored. The raw device name is used when no listed device matches.
    if (deviceName != m_deviceName) {
        m_sourceName = deviceName;
        for (const ScannerDevice& device : m_manager.devices())
            if (device.name == deviceName)
                m_sourceName = device.displayName();
    }
    m_deviceName = deviceName;
    return true;
}

void ScannerSource::close()
{
    if (m_handle)
        sane_close(handleOf(m_handle));
    m_handle = nullptr;
}

// Returns -1 for a closed device, an unreadable option count or an unknown name. Callers pass that
// on, and the getters and setters refuse negative indexes.
int ScannerSource::findOption(const char* name) const
{
    if (!m_handle)
        return -1;
    // Option 0 holds the number of options; the list may change after any set, so it is
    // looked up afresh each time.
    SANE_Int count = 0;
    if (sane_control_option(handleOf(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handleOf(m_handle), i);
        if (desc && desc->name && std::strcmp(desc->name, name) == 0)
            return i;
    }
    return -1;
}

std::optional<double> ScannerSource::numberOption(int index) const
{
    if (!m_handle || index < 0)
        return std::nullopt;
    const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handleOf(m_handle), index);
    // Inactive options and values shorter than one word are refused. A value of several words is
    // read whole, but only its first word is returned.
    if (!desc || !SANE_OPTION_IS_ACTIVE(desc->cap) || desc->size < SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    if (desc->type != SANE_TYPE_INT && desc->type != SANE_TYPE_FIXED && desc->type != SANE_TYPE_BOOL)
        return std::nullopt;
    std::vector<SANE_Word> words(std::size_t(desc->size) / sizeof(SANE_Word));
    if (sane_control_option(handleOf(m_handle), index, SANE_ACTION_GET_VALUE, words.data(), nullptr)
        != SANE_STATUS_GOOD)
        return std::nullopt;
    return wordValue(desc, words[0]);
}

bool ScannerSource::setNumberOption(int index, double value)
{
    if (!m_handle || index < 0)
        return false;
    const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handleOf(m_handle), index);
    // Only single-word options can be set here, because exactly one word is passed to the device.
    if (!usable(desc) || desc->size != SANE_Int(sizeof(SANE_Word)))
        return false;
    SANE_Word word;
    // Any non-zero value sets a BOOL to true; INT values are rounded to the nearest integer, and
    // FIXED values are converted to 16.16.
    switch (desc->type) {
    case SANE_TYPE_BOOL:
        word = value != 0 ? SANE_TRUE : SANE_FALSE;
        break;
    case SANE_TYPE_INT:
        word = SANE_Word(std::lround(value));
        break;
    case SANE_TYPE_FIXED:
        word = SANE_FIX(value);
        break;
    default:
        return false;
    }
    return sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

bool ScannerSource::setTextOption(int index, const std::string& value)
{
    if (!m_handle || index < 0)
        return false;
    const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handleOf(m_handle), index);
    if (!usable(desc))
        return false;
    // A button takes no value: it is pressed by a set with a null value, whatever text was passed.
    if (desc->type == SANE_TYPE_BUTTON)
        return sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, nullptr, nullptr)
            == SANE_STATUS_GOOD;
    // The text plus its terminating zero must fit in the option's size, so a value of exactly size
    // characters is refused rather than cut. The buffer is zero-filled to the full size before the
    // copy.
    if (desc->type != SANE_TYPE_STRING || desc->size <= 0 || value.size() >= std::size_t(desc->size))
        return false;
    std::vector<char> buffer(std::size_t(desc->size), '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    return sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr)
        == SANE_STATUS_GOOD;
}

// Picks the device's spelling of the requested mode and a bit depth. Example: Lineart on a device
// without a lineart mode falls back to gray with depth 1, while Gray, Color and Palette ask for
// depth 8. Returns true when either the mode or the depth was accepted.
bool ScannerSource::setModeOptions(ScanMode mode)
{
    const int modeIndex = findOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* modeDesc
        = modeIndex >= 0 ? sane_get_option_descriptor(handleOf(m_handle), modeIndex) : nullptr;
    int depth = 8;
    std::optional<std::string> name;
    if (usable(modeDesc)) {
        if (mode == ScanMode::Lineart) {
            name = offeredName(modeDesc, kLineartNames);
            if (name)
                depth = 0; // a lineart mode brings its own depth
            else {
                name = offeredName(modeDesc, kGrayNames);
                depth = 1;
            }
        } else if (mode == ScanMode::Gray) {
            name = offeredName(modeDesc, kGrayNames);
        } else {
            name = offeredName(modeDesc, kColorNames);
        }
    }
    bool set = name && setTextOption(modeIndex, *name);
    if (depth > 0) {
        const int depthIndex = findOption(SANE_NAME_BIT_DEPTH);
        const SANE_Option_Descriptor* depthDesc
            = depthIndex >= 0 ? sane_get_option_descriptor(handleOf(m_handle), depthIndex) : nullptr;
        // A result from constrained() equal to the requested depth shows that the device's range
        // or list contains it; otherwise the depth is left as the device has it.
        if (usable(depthDesc) && constrained(depthDesc, depth) == depth)
            set = setNumberOption(depthIndex, depth) || set;
    }
    return set;
}

bool ScannerSource::setResolutionOption(double dpi)
{
    const int index = findOption(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* desc = index >= 0 ? sane_get_option_descriptor(handleOf(m_handle), index) : nullptr;
    if (!usable(desc))
        return false;
    // The dpi is snapped to the device's constraint first, so 310 on a range of 75..600 with step
    // 50 is set as 325.
    return setNumberOption(index, constrained(desc, dpi));
}

std::optional<double> ScannerSource::currentResolution() const
{
    // The scan parameters carry no resolution: it is read from the option itself.
    return numberOption(findOption(SANE_NAME_SCAN_RESOLUTION));
}

bool ScannerSource::prepare()
{
    // A closed source with a remembered device name reopens that device; with no name, or when
    // opening fails, nothing is set. Failures to set the mode or resolution do not make this
    // return false.
    if (!m_handle && (m_deviceName.empty() || !open(m_deviceName)))
        return false;
    if (m_mode)
        setModeOptions(*m_mode);
    if (m_resolution)
        setResolutionOption(*m_resolution);
    return true;
}

std::vector<DeviceOption> ScannerSource::options() const
{
    std::vector<DeviceOption> list;
    if (!m_handle)
        return list;
    SANE_Int count = 0;
    if (sane_control_option(handleOf(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return list;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!desc)
            continue;
        DeviceOption option;
        option.index = i;
        option.name = desc->name ? desc->name : "";
        option.title = desc->title ? desc->title : "";
        option.description = desc->desc ? desc->desc : "";
        option.active = SANE_OPTION_IS_ACTIVE(desc->cap);
        option.settable = SANE_OPTION_IS_SETTABLE(desc->cap);
        // A string counts as one value, and other types count the words in their size. The result
        // is at least one, so buttons and groups of size 0 still report 1.
        option.valueCount = desc->type == SANE_TYPE_STRING ? 1 : std::max(1, int(desc->size / sizeof(SANE_Word)));
        switch (desc->type) {
        case SANE_TYPE_BOOL:
            option.kind = DeviceOption::Kind::Bool;
            break;
        case SANE_TYPE_INT:
            option.kind = DeviceOption::Kind::Int;
            break;
        case SANE_TYPE_FIXED:
            option.kind = DeviceOption::Kind::Fixed;
            break;
        case SANE_TYPE_STRING:
            option.kind = DeviceOption::Kind::String;
            break;
        case SANE_TYPE_BUTTON:
            option.kind = DeviceOption::Kind::Button;
            break;
        default:
            option.kind = DeviceOption::Kind::Group;
            break;
        }
        // The table is indexed by the SANE unit enum from none through microseconds; any unit
        // outside that range leaves unit empty.
        static const char* const kUnits[] = { "", "pel", "bit", "mm", "dpi", "%", "us" };
        if (desc->unit >= SANE_UNIT_NONE && desc->unit <= SANE_UNIT_MICROSECOND)
            option.unit = kUnits[desc->unit];
        if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range) {
            option.minimum = wordValue(desc, desc->constraint.range->min);
            option.maximum = wordValue(desc, desc->constraint.range->max);
            option.step = wordValue(desc, desc->constraint.range->quant);
        } else if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST && desc->constraint.word_list) {
            for (int k = 1; k <= desc->constraint.word_list[0]; ++k)
                option.numbers.push_back(wordValue(desc, desc->constraint.word_list[k]));
        } else if (desc->constraint_type == SANE_CONSTRAINT_STRING_LIST && desc->constraint.string_list) {
            for (const SANE_String_Const* s = desc->constraint.string_list; *s; ++s)
                option.texts.emplace_back(*s);
        }
        // Only active options that can be read by software get a current value. A string gets a
        // buffer one byte longer than its size, so the text is always terminated.
        if (option.active && (desc->cap & SANE_CAP_SOFT_DETECT)) {
            if (option.kind == DeviceOption::Kind::String && desc->size > 0) {
                std::vector<char> buffer(std::size_t(desc->size) + 1, '\0');
                if (sane_control_option(handleOf(m_handle), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr)
                    == SANE_STATUS_GOOD)
                    option.text = buffer.data();
            } else if (auto value = numberOption(i)) {
                option.number = *value;
            }
        }
        list.push_back(std::move(option));
    }
    return list;
}

bool ScannerSource::setOption(int index, double number)
{
    return setNumberOption(index, number);
}

bool ScannerSource::setOption(int index, const std::string& text)
{
    return setTextOption(index, text);
}

AcquireResult ScannerSource::acquire(Progress& progress, ScanStop& stop)
{
    if (!prepare()) {
        AcquireResult failed;
        failed.message = "Не удалось открыть сканер " + (m_sourceName.empty() ? m_deviceName : m_sourceName) + ".";
        return failed;
    }
    return transfer(progress, stop);
}

AcquireResult ScannerSource::transfer(Progress& progress, ScanStop& stop)
{
    // The device is closed after every transfer, whatever the outcome, so the next scan must go
    // through prepare() again.
    AcquireResult result = transferFrames(progress, stop);
    close();
    return result;
}

AcquireResult ScannerSource::transferFrames(Progress& progress, ScanStop& stop)
{
    AcquireResult result;
    if (!m_handle) {
        result.message = "Сканер не открыт.";
        return result;
    }
    const SANE_Handle handle = handleOf(m_handle);
    // The result is 0 when the device reports no resolution; the value is stored as both the
    // horizontal and the vertical dpi of the image.
    const double dpi = currentResolution().value_or(0.0);
    NullProgress silent;
    // When progress is hidden, steps go to a local NullProgress instead of the caller's progress.
    Progress& shown = m_showProgress ? progress : silent;
    try {
        Picture picture;
        {
            TransferGuard guard(handle, stop);
            bool started = false;
            std::optional<ProgressRun> run;
            long position = 0;
            std::vector<uint8_t> buffer(64 * 1024);
            // One pass runs per frame: a device may send red, green and blue as three frames, and
            // last_frame ends the loop.
            for (bool last = false; !last;) {
                if (stop.stopRequested()) {
                    result.status = AcquireResult::Status::Cancelled;
                    break;
                }
                SANE_Status status = sane_start(handle);
                if (status == SANE_STATUS_CANCELLED) {
                    result.status = AcquireResult::Status::Cancelled;
                    break;
                }
                if (status != SANE_STATUS_GOOD) {
                    result.message = std::string("Ошибка сканера: ") + sane_strstatus(status) + ".";
                    break;
                }
                SANE_Parameters params {};
                status = sane_get_parameters(handle, &params);
                if (status != SANE_STATUS_GOOD) {
                    result.message = std::string("Ошибка сканера: ") + sane_strstatus(status) + ".";
                    break;
                }
                const FrameFormat format { frameKind(params.format), params.bytes_per_line, params.pixels_per_line,
                    params.depth };
                const bool channelFrame = format.kind != FrameKind::Gray && format.kind != FrameKind::Rgb;
                const long frameBytes = params.lines > 0 ? long(params.bytes_per_line) * params.lines : 0;
                if (!started) {
                    // The progress run is sized from the first frame, tripled when frames come one
                    // channel at a time. Example: 1000 lines of 2550 bytes each gives 7,650,000
                    // bytes, and an unknown line count gives 0.
                    run.emplace(shown, frameBytes * (channelFrame ? 3 : 1));
                    started = true;
                }
                std::vector<uint8_t> data;
                if (frameBytes > 0)
                    data.reserve(std::size_t(frameBytes));
                bool frameDone = false;
                while (!frameDone) {
                    SANE_Int length = 0;
                    status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
                    if (status == SANE_STATUS_GOOD) {
                        // Growth past kMaxPictureBytes is thrown as bad_alloc, which ends in the
                        // out-of-resources message below.
                        if (data.size() + std::size_t(length) > kMaxPictureBytes)
                            throw std::bad_alloc();
                        data.insert(data.end(), buffer.begin(), buffer.begin() + length);
                        position += length;
                        // A false step requests a stop. The frame is still read to its end, and
                        // the check after the read loop turns the stop into Cancelled.
                        if (!shown.step(position))
                            stop.requestStop();
                    } else if (status == SANE_STATUS_EOF) {
                        frameDone = true;
                    } else if (status == SANE_STATUS_CANCELLED) {
                        result.status = AcquireResult::Status::Cancelled;
                        // Returning here still runs the guard's destructor, which cancels the
                        // device operation.
                        return result;
                    } else {
                        result.message = std::string("Ошибка сканера: ") + sane_strstatus(status) + ".";
                        return result;
                    }
                }
                if (stop.stopRequested()) {
                    result.status = AcquireResult::Status::Cancelled;
                    return result;
                }
                if (channelFrame)
                    addChannelFrame(picture, format, data);
                else
                    picture = pictureFromFrame(format, data);
                last = params.last_frame != SANE_FALSE;
            }
            // A cancel or error before the last frame leaves the picture incomplete, so nothing is
            // converted.
            if (result.status == AcquireResult::Status::Cancelled || !result.message.empty())
                return result;
        }
        result.image = ScannedImage(toModeDepth(std::move(picture), m_mode), dpi, dpi);
        result.status = AcquireResult::Status::Done;
    } catch (const ImageError& e) {
        result.status = AcquireResult::Status::Failed;
        result.message = e.what();
    } catch (const std::bad_alloc&) {
        result.status = AcquireResult::Status::Failed;
        result.message = "Нет ресурсов для загрузки изображения!";
    }
    return result;
}

} // namespace sift::scan
