// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-i ADPCM encoder: every level, channel count and sector size, read
// back by our decoder and, where it reads them, by FFmpeg's, on the test
// signals of the benchmark; the sectors' subheaders; and quorvane-cli
// encode-sound from sound files.
#include "sound/adpcm.h"
#include "sound/adpcmenc.h"
#include "support/soundsignals.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Every sample FFmpeg's XA decoder reads from a file of 2352-byte sectors,
// interleaved; empty when it does not read the file.
std::vector<int16_t> FfmpegDecode(const std::string& path, int* rate, int* channels) {
    // The early returns leave rate and channels unset, so the caller gives them values of its own
    // first.
    std::vector<int16_t> out;
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* fmt = nullptr;
    // The demuxer is named rather than probed for, so the result does not depend on FFmpeg
    // guessing the format from the contents or the file name. On failure avformat_open_input frees
    // the context itself, so there is nothing to close.
    if (avformat_open_input(&fmt, path.c_str(), av_find_input_format("psxstr"), nullptr) < 0)
        return out;
    avformat_find_stream_info(fmt, nullptr);
    const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (a < 0) {
        avformat_close_input(&fmt);
        return out;
    }
    const AVCodecParameters* par = fmt->streams[a]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    avcodec_open2(ctx, codec, nullptr);
    *rate = par->sample_rate;
    *channels = par->ch_layout.nb_channels;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    // One packet can yield several frames, so this drains the decoder until it wants more input or
    // has reached its end. It runs after each packet and once more after the flush.
    auto take = [&] {
        while (avcodec_receive_frame(ctx, f) >= 0) {
            const int ch = f->ch_layout.nb_channels;
            // AV_SAMPLE_FMT_S16 is interleaved in data[0]; any other format is read here as 16-bit
            // planes, one for each channel. Either way out ends up interleaved, as the samples of
            // CdiAudio it is compared with.
            for (int i = 0; i < f->nb_samples; ++i)
                for (int c = 0; c < ch; ++c)
                    out.push_back(f->format == AV_SAMPLE_FMT_S16
                                      ? reinterpret_cast<int16_t*>(f->data[0])[ch * i + c]
                                      : reinterpret_cast<int16_t*>(f->data[c])[i]);
            av_frame_unref(f);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == a) {
            avcodec_send_packet(ctx, pkt);
            take();
        }
        // av_read_frame hands over a reference each time, also for packets of other streams, so it
        // is dropped outside the test of the stream.
        av_packet_unref(pkt);
    }
    // A null packet tells the decoder that no more input comes; the last take then fetches the
    // frames it still held back.
    avcodec_send_packet(ctx, nullptr);
    take();
    avcodec_free_context(&ctx);
    av_frame_free(&f);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return out;
}

// snr[k] is the bound for testsignals[k], so the two arrays must keep the same order and length.
struct LevelCase {
    char level;
    // The least SNR in dB of each test signal (speech, music, sweep, noise,
    // click), a little under what the encoder reaches on a quarter second.
    double snr[5];
};
const LevelCase levelcases[] = {
    {'A', {63, 73, 56, 46.5, 57}},
    {'B', {39.5, 48.5, 30.5, 22.5, 29.5}},
    {'C', {31, 39.5, 30, 22.5, 29.5}},
};

TEST(CdiEncoder, EveryLevelChannelCountAndSectorSizeDecodesNearTheInput) {
    TempDir dir;
    for (const LevelCase& lc : levelcases)
        for (bool stereo : {false, true})
            for (int sectorsize : {CDI_SECTOR_RAW, CDI_SECTOR_FORM2})
                for (size_t k = 0; k < std::size(testsignals); ++k) {
                    // The trace names the level, width, sector size and signal, since one test
                    // body runs through every combination and a bare failure would not tell which.
                    const TestSignal signal = testsignals[k];
                    SCOPED_TRACE(std::string("level ") + lc.level +
                                 (stereo ? " stereo " : " mono ") + std::to_string(sectorsize) +
                                 " " + TestSignalName(signal));
                    CdiEncodeSettings settings;
                    ASSERT_TRUE(CdiLevelCoding(lc.level, stereo, &settings.coding));
                    settings.sectorsize = sectorsize;
                    const int channels = stereo ? 2 : 1;
                    const int rate = settings.coding.rate;
                    // The last argument is a length in frames: a quarter second at 37800 Hz is
                    // 9450 for each channel.
                    const std::vector<int16_t> pcm =
                        MakeTestSignal(signal, rate, channels, rate / 4);
                    const std::vector<uint8_t> file =
                        CdiEncodeSectors(pcm.data(), pcm.size(), settings);
                    const size_t persector = CdiSamplesPerSector(settings.coding);
                    // Rounded up, as a part-filled last sector is still written whole: persector +
                    // 1 samples take 2 sectors. Both counts are of interleaved samples, over all
                    // channels.
                    const size_t sectors = (pcm.size() + persector - 1) / persector;
                    ASSERT_EQ(file.size(), sectors * sectorsize);

                    CdiAudio ours;
                    std::string why;
                    ASSERT_TRUE(CdiDecodeSectors(file.data(), file.size(), &ours, &why)) << why;
                    EXPECT_EQ(ours.rate, rate);
                    EXPECT_EQ(ours.channels, channels);
                    // The decoder gives back full sectors, so its output is usually longer than
                    // pcm. The SNR below therefore compares only the first pcm.size() samples.
                    ASSERT_EQ(ours.samples.size(), sectors * persector);
                    EXPECT_EQ(ours.clipped, 0);
                    EXPECT_GE(CdiSnr(pcm.data(), ours.samples.data(), pcm.size()), lc.snr[k]);
                    // FFmpeg reads whole sectors of 4-bit sound.
                    if (sectorsize != CDI_SECTOR_RAW || settings.coding.bits != 4) continue;
                    const std::string path = dir.file("x.aud");
                    WriteFileBytes(path, std::string(file.begin(), file.end()));
                    int frate = 0, fchannels = 0;
                    const std::vector<int16_t> theirs = FfmpegDecode(path, &frate, &fchannels);
                    EXPECT_EQ(frate, rate);
                    EXPECT_EQ(fchannels, channels);
                    // Exact equality, over the filled-up end of the last sector as well: both
                    // decoders must round and predict alike, not merely come close.
                    EXPECT_TRUE(theirs == ours.samples);
                }
}

TEST(CdiEncoder, SilenceStaysSilenceAndAFullScaleSquareNeverWraps) {
    for (const LevelCase& lc : levelcases)
        for (bool stereo : {false, true}) {
            SCOPED_TRACE(std::string("level ") + lc.level + (stereo ? " stereo" : " mono"));
            CdiEncodeSettings settings;
            CdiLevelCoding(lc.level, stereo, &settings.coding);
            const int channels = stereo ? 2 : 1;
            // A fifth of a second, counted in interleaved samples: at 37800 Hz that is 7560 for
            // mono and 15120 for stereo.
            const size_t n = static_cast<size_t>(settings.coding.rate / 5) * channels;
            std::string why;

            const std::vector<int16_t> silence(n, 0);
            std::vector<uint8_t> file = CdiEncodeSectors(silence.data(), n, settings);
            CdiAudio audio;
            ASSERT_TRUE(CdiDecodeSectors(file.data(), file.size(), &audio, &why));
            // Looks at every decoded sample, so the part of the last sector beyond the input must
            // be zero too.
            EXPECT_TRUE(std::all_of(audio.samples.begin(), audio.samples.end(),
                                    [](int16_t v) { return v == 0; }));

            // Square waves from rail to rail, slow and fast, where every
            // filter's prediction overshoots at each edge.
            for (int period : {8, 30, 400}) {
                // Dividing by channels turns the sample index into a frame index, so left and
                // right switch together. With period 8, frames 0 to 3 are 32767 and frames 4 to 7
                // are -32768.
                std::vector<int16_t> square(n);
                for (size_t i = 0; i < n; ++i)
                    square[i] = (i / channels) % period < size_t(period / 2) ? 32767 : -32768;
                file = CdiEncodeSectors(square.data(), n, settings);
                ASSERT_TRUE(CdiDecodeSectors(file.data(), file.size(), &audio, &why));
                // The decoder counts the samples it had to hold at the 16-bit limits. Zero means
                // that the encoder chose codes whose decoded values stay in range by themselves,
                // even at the edges.
                EXPECT_EQ(audio.clipped, 0) << "period " << period;
                EXPECT_GE(CdiSnr(square.data(), audio.samples.data(), n), 10)
                    << "period " << period;
            }
        }
}

TEST(CdiEncoder, SectorsCarryTheirCodingAndEndTheRecordAndTheFileOnce) {
    struct Case {
        char level;
        bool stereo;
        uint8_t coding;
    };
    // The coding byte each sector's subheader must carry. Within a level the stereo value is the
    // mono one plus 1.
    const Case cases[] = {{'A', false, 0x10}, {'A', true, 0x11},  {'B', false, 0x00},
                          {'B', true, 0x01},  {'C', false, 0x04}, {'C', true, 0x05}};
    // The code of the CD sector's error detection over the usual check text.
    EXPECT_EQ(CdiSectorEdc(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x6ec2edc4u);
    for (const Case& c : cases)
        for (int sectorsize : {CDI_SECTOR_RAW, CDI_SECTOR_FORM2}) {
            SCOPED_TRACE(std::string("level ") + c.level + (c.stereo ? " stereo " : " mono ") +
                         std::to_string(sectorsize));
            CdiEncodeSettings settings;
            CdiLevelCoding(c.level, c.stereo, &settings.coding);
            settings.sectorsize = sectorsize;
            // Two full sectors and one sample more, which forces a third. That gives sectors that
            // are not the last to compare with one that is.
            const std::vector<int16_t> pcm(CdiSamplesPerSector(settings.coding) * 2 + 1, 1000);
            const std::vector<uint8_t> file = CdiEncodeSectors(pcm.data(), pcm.size(), settings);
            ASSERT_EQ(file.size(), 3u * sectorsize);
            for (int s = 0; s < 3; ++s) {
                const uint8_t* sector = file.data() + s * sectorsize;
                const uint8_t* sh = sector;
                if (sectorsize == CDI_SECTOR_RAW) {
                    // The 12 sync bytes, then the sector's address as minute, second and frame,
                    // then mode 2. Addresses start at 00:02:00, where a disc's data begins, and
                    // the frame goes up by one with each sector.
                    const uint8_t head[16] = {0,    0xff, 0xff, 0xff, 0xff, 0xff, 0xff,       0xff,
                                              0xff, 0xff, 0xff, 0,    0,    2,    uint8_t(s), 2};
                    EXPECT_EQ(std::memcmp(sector, head, 16), 0) << "sector " << s;
                    // A 2352-byte sector has these 16 bytes before its subheader; a 2336-byte one
                    // starts with the subheader. From sh on, both are checked alike.
                    sh = sector + 16;
                }
                // The last sector adds 0x81 to 0x64: bit 0 ends the record and bit 7 ends the
                // file. Neither may be set on an earlier sector, or a player could stop there.
                const uint8_t submode = s == 2 ? 0xe5 : 0x64; // real time, Form 2, audio
                // The four subheader bytes (file 1, channel 0, submode, coding) stand twice in a
                // row, as CD-ROM XA has them.
                const uint8_t expect[8] = {1, 0, submode, c.coding, 1, 0, submode, c.coding};
                EXPECT_EQ(std::memcmp(sh, expect, 8), 0) << "sector " << s;
                // The code covers the 8 subheader bytes and 2324 bytes of sound, 2332 in all, and
                // follows them as 4 bytes, lowest first. The sync and address of a raw sector are
                // not part of it.
                const uint8_t* edc = sh + 2332;
                EXPECT_EQ(CdiSectorEdc(sh, 2332),
                          uint32_t(edc[0] | edc[1] << 8 | edc[2] << 16 | uint32_t(edc[3]) << 24));
            }
        }
}

// quorvane-cli encode-sound: a 44.1 kHz stereo WAV, resampled; many files
// into a directory; standard input and output; wrong usage.
TEST(EncodeSoundCli, ResamplesMixesAndReportsTheSnr) {
    TempDir dir;
    // Half a second at a rate no level uses, so each run on this file has to resample. The speech
    // file is already at 37800 Hz and mono.
    const std::vector<int16_t> pcm = MakeTestSignal(TestSignal::Music, 44100, 2, 44100 / 2);
    WriteWavFile(dir.file("music.wav"), 44100, 2, pcm);
    WriteWavFile(dir.file("speech.wav"), 37800, 1,
                 MakeTestSignal(TestSignal::Speech, 37800, 1, 37800 / 2));
    // Text with no sound in it, for the last of the wrong uses at the end of this test.
    WriteFileBytes(dir.file("notes.txt"), "no sound here\n");
    const std::string err = dir.file("err.txt");

    // Rate, width and sector size all change at once here: 44100 Hz stereo becomes 18900 Hz mono
    // in 2336-byte sectors.
    CliResult r = RunQuorvaneCli("encode-sound '" + dir.file("music.wav") +
                                     "' --level C --mono --sectors 2336 --report -o '" +
                                     dir.file("m.aud") + "'",
                                 err);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("level C mono 18900 Hz, 0.50 s, 3 sectors of 2336 bytes, SNR "),
              std::string::npos)
        << r.out;
    // Skips the four characters of "SNR "; stod then reads the number and stops at the first
    // character that does not belong to it.
    const double snr = std::stod(r.out.substr(r.out.find("SNR ") + 4));
    EXPECT_GT(snr, 30);
    std::string bytes = ReadFileBytes(dir.file("m.aud"));
    CdiAudio audio;
    std::string why;
    ASSERT_TRUE(CdiDecodeSectors(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 &audio, &why));
    EXPECT_EQ(audio.rate, 18900);
    EXPECT_EQ(audio.channels, 1);

    // Many inputs into a directory, the channels kept from each input.
    r = RunQuorvaneCli("encode-sound '" + dir.file("music.wav") + "' '" + dir.file("speech.wav") +
                           "' -j 2 -o '" + dir.file("out/") + "'",
                       err);
    ASSERT_EQ(r.status, 0) << r.err;
    // Each output is named after its input, with .aud in place of .wav.
    for (const char* name : {"music", "speech"}) {
        bytes = ReadFileBytes(dir.file(std::string("out/") + name + ".aud"));
        ASSERT_TRUE(CdiDecodeSectors(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     &audio, &why))
            << name;
        // No level was given, so this also pins the default rate: the music comes down from 44100
        // Hz and the speech stays at its own.
        EXPECT_EQ(audio.rate, 37800);
        EXPECT_EQ(audio.channels, std::string(name) == "music" ? 2 : 1);
    }

    // Standard input to standard output gives the file's own bytes.
    r = RunShell("'" + std::string(QUORVANE_BINARY_DIR) +
                     "/cli/quorvane-cli' encode-sound - -o - < '" + dir.file("speech.wav") +
                     "' > '" + dir.file("piped.aud") + "'",
                 err);
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares with the file the directory run above wrote, so that run must come first. It also
    // shows that the input's name and the number of jobs leave no trace in the bytes.
    EXPECT_EQ(ReadFileBytes(dir.file("piped.aud")), ReadFileBytes(dir.file("out/speech.aud")));

    struct Bad {
        const char* args;
        int status;
        const char* says;
    };
    // Status 2 is for a wrong command line, 1 for an input that cannot be encoded. The .wav names
    // here are never created, so a usage error has to be reported without the inputs being there;
    // notes.txt does exist.
    const Bad bad[] = {
        {"--level D -o x.aud in.wav", 2, "--level wants A, B or C"},
        {"--mono --stereo -o x.aud in.wav", 2, "exclude each other"},
        {"--sectors 2048 -o x.aud in.wav", 2, "--sectors wants 2352 or 2336"},
        {"a.wav b.wav -o x.aud", 2, "must be a directory"},
        {"in.wav", 2, "-o OUT is needed"},
        {"notes.txt -o x.aud", 1, "not a sound file"},
    };
    for (const Bad& b : bad) {
        // Run from inside the temporary directory, so that the bare names in args are looked up
        // there and any x.aud would land there.
        r = RunShell("cd '" + dir.path() + "' && '" + std::string(QUORVANE_BINARY_DIR) +
                         "/cli/quorvane-cli' encode-sound " + b.args,
                     err);
        EXPECT_EQ(r.status, b.status) << b.args;
        // Only a part of the message is looked for, so the wording around it may change.
        EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
    }
}

} // namespace
