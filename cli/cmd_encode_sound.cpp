// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli encode-sound: CD-i ADPCM audio sectors from a sound file.
#include "cli/commands.h"

#include "sound/adpcmenc.h"
#include "sound/decoder.h"
#include "sound/soundin.h"

#include <cstdio>
#include <string>
#include <vector>

// Turns sound files into files of CD-i ADPCM sectors. CliEncodeSound gathers the options in one
// SoundJob, and CliEncodeInputs calls EncodeOne with it for the inputs. There the sound is read,
// brought to the coding's channel count and rate, encoded into sectors in memory and saved. With
// --report the finished sectors are decoded again and compared with the samples that went into the
// encoder, so the ratio measures the coding and not the resampling.
static const char ENCODESOUNDHELP[] =
    "usage: quorvane-cli encode-sound INPUT... -o OUT [--level A|B|C] [--mono|--stereo]\n"
    "                                 [--sectors 2352|2336] [--report] [-j N]\n"
    "\n"
    "Reads the sound file INPUT (WAV, AIFF, FLAC or any other kind libsndfile\n"
    "reads) and writes OUT (-o, --output) as a file of CD-i ADPCM audio sectors\n"
    "that Play and Loop take:\n"
    "\n"
    "  --level A   8 bits a sample at 37800 Hz\n"
    "  --level B   4 bits a sample at 37800 Hz (the default)\n"
    "  --level C   4 bits a sample at 18900 Hz\n"
    "\n"
    "--mono mixes the input's channels into one, --stereo takes its first two (a\n"
    "mono input then plays on both); without either, a mono input stays mono and\n"
    "any other becomes stereo. The input is resampled to the level's rate with\n"
    "libsamplerate. --sectors 2352 (the default) writes whole sectors with sync,\n"
    "header and error detection code; 2336 starts each at its subheader. The\n"
    "last sector is filled out with silence and ends the record and the file.\n"
    "\n"
    "Each sound unit of 28 samples gets the filter and range that decode\n"
    "nearest the input, and its data are chosen with a look-ahead; no sample\n"
    "is coded so that a decoder's sum leaves 16 bits, so decoders that clip\n"
    "and decoders that wrap hear the same. --report prints, for each input,\n"
    "the level, the length and the signal-to-noise ratio of the decoded sound\n"
    "against the resampled input (on standard error when OUT is -).\n"
    "\n"
    "INPUT and OUT may be - for standard input and output. Several inputs are\n"
    "encoded in one call, N at a time (-j, --jobs; default one per core), into\n"
    "the directory DIR/ (a name ending in /, made when missing), each as\n"
    "NAME.aud after its input NAME.EXT; the exit status is then the worst of\n"
    "them.\n"
    "\n"
    "Exit status 0 on success, 1 when an input cannot be read or OUT cannot be\n"
    "written, 2 on wrong usage.\n";

namespace {

// The settings shared by all inputs of a call. They are complete before the first input is encoded
// and are only read after that. The level must be one that CdiLevelCoding knows, since EncodeOne
// does not test its result.
struct SoundJob {
    char level = 'B';
    int channels = 0; // 0: from the input
    int sectorsize = CDI_SECTOR_RAW;
    bool report = false;
};

// Sound files larger than this could not fit the longest sound taken in.
constexpr long MAXINPUT = 1L << 30;

int EncodeOne(const std::string& input, const std::string& out, const SoundJob& job, bool named) {
    std::string bytes, why;
    if (!CliReadInput(input, MAXINPUT, &bytes, &why)) {
        CliFail(input, why);
        return 1;
    }
    SoundInput in;
    // The longest length accepted is set by SOUNDCLIP_MAXSECONDS, separately from the limit on the
    // file's bytes above.
    if (!ReadSoundInput(bytes, SOUNDCLIP_MAXSECONDS, &in, &why)) {
        CliFail(input, why);
        return 1;
    }
    bytes.clear();
    // A channel count given by an option wins. With 0 the input decides: 1 channel stays 1, while
    // 2 or 6 channels become 2.
    const int channels = job.channels ? job.channels : (in.channels == 1 ? 1 : 2);
    CdiEncodeSettings settings;
    // Must run before ConformSound, which takes its target rate from the coding filled in here.
    // The result can be ignored because the level is either the default B or one CliEncodeSound
    // has already tried.
    CdiLevelCoding(job.level, channels == 2, &settings.coding);
    settings.sectorsize = job.sectorsize;
    std::vector<int16_t> pcm;
    if (!ConformSound(in, channels, settings.coding.rate, &pcm, &why)) {
        CliFail(input, why);
        return 1;
    }
    in = SoundInput();
    // Encodes the whole sound at once. The pcm samples are kept afterwards because the report
    // compares against them.
    const std::vector<uint8_t> file = CdiEncodeSectors(pcm.data(), pcm.size(), settings);
    auto save = [&](const std::string& path) {
        return CliSaveOutput(path, file.data(), static_cast<long>(file.size()));
    };
    if (!(named ? CliWriteNamed(out, save) : save(out))) {
        CliFailWrite(out, CliWriteProblem(out));
        return 1;
    }
    if (job.report) {
        CdiAudio decoded;
        // Decodes the bytes held in memory, not the saved file, so it works when OUT is standard
        // output too. OUT has been written by this point, and a failure here changes only the
        // status.
        if (!CdiDecodeSectors(file.data(), file.size(), &decoded, &why)) {
            CliFailWrite(out, "does not decode: " + why);
            return 1;
        }
        // When the sectors themselves go to standard output, the report line must go elsewhere or
        // it would be mixed into the audio data.
        FILE* to = CliIsStdio(out) ? stderr : stdout;
        // pcm holds the samples of all channels together, so the length is divided by the channels
        // and the rate: 75600 stereo samples at 37800 Hz are 1.00 s. The sector count is the file
        // size over the sector size, 23520 / 2352 = 10. CdiSnr compares only pcm.size() samples,
        // which leaves out the silence that fills the last sector.
        std::fprintf(to, "%s: level %c %s %d Hz, %.2f s, %zu sectors of %d bytes, SNR %.2f dB\n",
                     input.c_str(), job.level, channels == 2 ? "stereo" : "mono",
                     settings.coding.rate,
                     static_cast<double>(pcm.size()) / channels / settings.coding.rate,
                     file.size() / static_cast<size_t>(job.sectorsize), job.sectorsize,
                     CdiSnr(pcm.data(), decoded.samples.data(), pcm.size()));
        std::fflush(to);
    }
    return 0;
}

} // namespace

int CliEncodeSound(const CliArgv& args) {
    CliArgs cli("encode-sound", ENCODESOUNDHELP);
    // Accepts --mono and --stereo as separate flags, so the parser does not notice when both are
    // given; that is tested further down.
    if (int rc = CliParse(cli, args,
                          {{"output", 'o', true},
                           {"level", 0, true},
                           {"mono"},
                           {"stereo"},
                           {"sectors", 0, true},
                           {"report"},
                           {"jobs", 'j', true}},
                          1, -1, "an INPUT expected");
        rc >= 0)
        return rc;
    SoundJob job;
    if (cli.IsSet("level")) {
        const std::string level = cli.Value("level");
        CdiCoding coding;
        // The length test guards level[0] and refuses an empty value or a word such as "AB". The
        // coding is looked up as mono just to learn whether the level exists; EncodeOne looks it
        // up again once the channels are known.
        if (level.size() != 1 || !CdiLevelCoding(level[0], false, &coding))
            return CliUsage(cli, "--level wants A, B or C, got '" + level + "'");
        // Takes the letter from the coding found and not from the text typed, so the job holds the
        // level as CdiLevelOf spells it.
        job.level = CdiLevelOf(coding);
    }
    if (cli.IsSet("mono") && cli.IsSet("stereo"))
        return CliUsage(cli, "--mono and --stereo exclude each other");
    // 0 leaves the choice to EncodeOne for each input, so one batch can yield both mono and stereo
    // files.
    job.channels = cli.IsSet("mono") ? 1 : cli.IsSet("stereo") ? 2 : 0;
    if (cli.IsSet("sectors")) {
        const std::string size = cli.Value("sectors");
        // Compared as text, so only these two spellings pass; "02352" is refused.
        if (size == "2352")
            job.sectorsize = CDI_SECTOR_RAW;
        else if (size == "2336")
            job.sectorsize = CDI_SECTOR_FORM2;
        else
            return CliUsage(cli, "--sectors wants 2352 or 2336, got '" + size + "'");
    }
    job.report = cli.IsSet("report");
    const std::string out = cli.Value("output");
    if (out.empty()) return CliUsage(cli, "-o OUT is needed");
    const int workers = CliWorkers(cli.Value("jobs"));
    if (workers < 0) return CliUsage(cli, "-j wants a number of workers from 1 to 256");
    // The extension "aud" is for names made up in an output directory. The job is captured by
    // reference, which works because it outlives this call and EncodeOne takes it as const.
    return CliEncodeInputs(cli, out, workers, "aud",
                           [&](const std::string& in, const std::string& to, bool batch) {
                               return EncodeOne(in, to, job, batch);
                           });
}
