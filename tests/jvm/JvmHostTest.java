package com.brivano.wardlark.test;

import com.brivano.wardlark.AndroidJNI;
import com.brivano.wardlark.WardlarkRenderer;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Objects;
import java.util.stream.Stream;

/**
 * The game under a real JVM: its launch through the renderer's natives, the host calls it
 * makes, the call-backs arriving on another thread, and the host bridge's lookups.
 *
 * <p>Variants: "full" (every host method exists; English device) and "lacking-sendScreen" (the
 * analytics class has no sendScreen; Italian device). Exits 1 when a check fails.
 */
public final class JvmHostTest {
    private static final String ACTIVITY = "com/brivano/wardlark/wardlark";
    private static final String ACTIVITY_INSTANCE = "()Lcom/brivano/wardlark/wardlark;";
    private static final String TEXT_ARGUMENT = "(Ljava/lang/String;)V";
    private static final String SYSLOG = "syslog 3 GoogleAnalyticsJni ";
    private static final String SEND_SCREEN_MISSING =
            SYSLOG + "Failed to find static method of sendScreen";

    private static int failures = 0;

    private JvmHostTest() {}

    public static void main(String[] args) throws Exception {
        boolean full = args.length == 1 && args[0].equals("full");
        String trackingId = System.getProperty("wardlark.trackingId", "");
        check(trackingId.matches("[A-Z]{2}-[0-9]{8}-[0-9]"),
                "the build's tracking id has its form: " + trackingId);
        check(!systemLoaderSees("com.brivano.wardlark.wardlark"),
                "the host's classes are the app loader's alone, as on a phone");

        Path data = Files.createTempDirectory("wardlark-jvm-");
        try {
            WardlarkRenderer.nativeConfigure(data.toString(), full ? "en" : "it");
            if (full) {
                launchTellsTheHost(trackingId, "13", true);
                splashGivesWayToTheMainMenu();
                secondInitChangesNothing();
                bannerReportSqueezesOnTheFrameThread();
                callbacksRunOnTheFrameThread();
                bridgeLooksEveryCallUp();
            } else {
                launchTellsTheHost(trackingId, "25", false);
                missingSendScreenIsLoggedAndSkipped();
                splashGivesWayToTheMainMenu();
                everySendScreenIsLoggedAndSkipped();
            }
        } finally {
            deleteTree(data);
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    // --- the checks, in the order they run

    private static void launchTellsTheHost(String trackingId, String languageId, boolean sendScreen) {
        WardlarkRenderer.nativeInit(1536, 2048);
        String tracker = "EngineAnalytics.setTrackerWithTrackingId " + trackingId;
        List<String> expected = new ArrayList<>(
                List.of(tracker, "wardlark.call_multilang " + languageId, tracker));
        if (sendScreen) expected.add("EngineAnalytics.sendScreen wardlark_SplashScreen");
        expected.addAll(List.of("wardlark.hideMore", "wardlark.mainScreenFalse"));
        checkEqual(expected, HostLog.textsSince(0),
                "launch: the tracker twice around the language, then the splash's calls");

        String frameThread = Thread.currentThread().getName();
        check(HostLog.calls().stream().allMatch(c -> c.thread().equals(frameThread)),
                "launch: every host call came on the frame thread");
        List<String> events = events(0);
        check(events.contains("scene SplashScreen"), "launch: the splash runs");
        long traced = events.stream()
                .filter(e -> e.startsWith("host ") || e.startsWith("analytics ")).count();
        checkEqual((long) HostLog.size(), traced, "launch: the trace shows each call the host heard");
    }

    private static void missingSendScreenIsLoggedAndSkipped() {
        List<String> events = events(0);
        int called = events.indexOf(SYSLOG + "called");
        check(called >= 0 && events.indexOf(SEND_SCREEN_MISSING) == called + 1,
                "no sendScreen: \"called\", then \"Failed to find static method of sendScreen\"");
        check(!events.contains(SYSLOG + "Failed to find static method of setTrackerWithTrackingId"),
                "no sendScreen: the tracker is still found");
    }

    private static void splashGivesWayToTheMainMenu() {
        step(60);
        check(events(0).contains("scene MainScreen"), "after 1 s the main menu runs");
    }

    private static void everySendScreenIsLoggedAndSkipped() {
        List<String> events = events(0);
        long called = events.stream().filter(e -> e.equals(SYSLOG + "called")).count();
        long missing = events.stream().filter(e -> e.equals(SEND_SCREEN_MISSING)).count();
        check(called >= 1 && called == missing,
                "no sendScreen: every screen's \"called\" has its \"Failed\" line (" + called + ")");
        check(HostLog.textsSince(0).stream().noneMatch(t -> t.contains("sendScreen")),
                "no sendScreen: the host never hears one");
    }

    private static void secondInitChangesNothing() {
        int heard = HostLog.size();
        int traced = traceLines().size();
        WardlarkRenderer.nativeInit(1536, 2048);
        List<String> added = events(traced);
        check(added.stream().anyMatch(e -> e.contains("event_come_to_foreground")),
                "a second nativeInit posts event_come_to_foreground");
        check(added.stream().noneMatch(e -> e.startsWith("setting ") || e.startsWith("scene ")
                        || e.startsWith("host ") || e.startsWith("analytics ")),
                "a second nativeInit changes no setting and no scene: " + added);
        checkEqual(heard, HostLog.size(), "a second nativeInit makes no host call");
    }

    private static void bannerReportSqueezesOnTheFrameThread() throws InterruptedException {
        int traced = traceLines().size();
        onAnotherThread(() -> AndroidJNI.ScaleMyView("88"));
        checkEqual(1.0f, Probe.nativeSettingFloat("Scale_Ratio"),
                "ScaleMyView 88 from another thread: nothing is squeezed before the next frame");
        checkEqual(List.of(), events(traced), "ScaleMyView 88: nothing happens off the frame thread");
        step(1);
        checkEqual(0.9f, Probe.nativeSettingFloat("Scale_Ratio"),
                "ScaleMyView 88: the next frame stores Scale_Ratio 0.9");
        check(events(traced).contains("log 88 View Scale"), "ScaleMyView 88: logged on the frame");
        step(30);
    }

    private record Callback(String name, Runnable call, String traced, Float stored) {}

    private static final Callback[] CALLBACKS = {
        new Callback("isAdColonyAdAvailable", AndroidJNI::isAdColonyAdAvailable,
                "msgbox AdColony ad Available | AdColony ad Available", 1.0f),
        new Callback("AdColonyVideoShown", AndroidJNI::AdColonyVideoShown,
                "msgbox AdColony Video Compelte | AdColony Video Compelte", 0.0f),
        new Callback("saveShareCallback", AndroidJNI::saveShareCallback, "log Sharing Done", null),
    };

    private static void callbacksRunOnTheFrameThread() throws InterruptedException {
        for (Callback c : CALLBACKS) {
            int traced = traceLines().size();
            onAnotherThread(c.call());
            check(!events(traced).contains(c.traced()), c.name() + ": waits for the next frame");
            step(1);
            check(events(traced).contains(c.traced()), c.name() + ": " + c.traced());
            if (c.stored() != null) {
                checkEqual(c.stored(), Probe.nativeSettingFloat("isAdColonyAdAvailable"),
                        c.name() + ": stores isAdColonyAdAvailable");
            }
        }
    }

    private record Lookup(String what, String classPath, String method, String signature,
            String arg, boolean made, String heard) {}

    private static final Lookup[] LOOKUPS = {
        new Lookup("a host activity method", ACTIVITY, "showMore", ACTIVITY_INSTANCE, null, true,
                "wardlark.showMore"),
        new Lookup("a text beyond U+FFFF arrives whole", ACTIVITY, "call_multilang", TEXT_ARGUMENT,
                "\u00e9\u2713\ud83d\ude00", true, "wardlark.call_multilang \u00e9\u2713\ud83d\ude00"),
        new Lookup("a missing class is skipped", "com/brivano/wardlark/NoSuchClass", "showMore",
                ACTIVITY_INSTANCE, null, false, null),
        new Lookup("a missing method is skipped", ACTIVITY, "noSuchMethod", "()V", null, false,
                null),
        new Lookup("a method under another signature is skipped", ACTIVITY, "showMore", "()V",
                null, false, null),
        new Lookup("a call short of its argument is skipped", ACTIVITY, "call_multilang",
                TEXT_ARGUMENT, null, false, null),
        new Lookup("a parameter that is not a string is skipped", ACTIVITY, "call_multilang",
                "(I)V", "7", false, null),
        new Lookup("what the method throws is cleared", "com/brivano/wardlark/test/HostLog",
                "throwing", TEXT_ARGUMENT, "x", true, "HostLog.throwing x"),
    };

    private static void bridgeLooksEveryCallUp() {
        for (Lookup c : LOOKUPS) {
            for (boolean nativeThread : new boolean[] {false, true}) {
                String what = "host bridge, " + (nativeThread ? "native thread: " : "frame thread: ")
                        + c.what();
                int before = HostLog.size();
                try {
                    boolean made = Probe.nativeHostCall(
                            c.classPath(), c.method(), c.signature(), c.arg(), nativeThread);
                    checkEqual(c.made(), made, what);
                    checkEqual(c.heard() == null ? List.of() : List.of(c.heard()),
                            HostLog.textsSince(before), what + " (the host heard)");
                } catch (Throwable t) {
                    check(false, what + ": " + t);
                }
            }
        }
    }

    // --- helpers

    private static void step(int frames) {
        for (int i = 0; i < frames; ++i) WardlarkRenderer.nativeStep();
    }

    private static void onAnotherThread(Runnable call) throws InterruptedException {
        Thread thread = new Thread(call, "host-callback");
        thread.start();
        thread.join();
    }

    private static List<String> traceLines() {
        String trace = Probe.nativeTrace();
        return trace.isEmpty() ? List.of() : Arrays.asList(trace.split("\n"));
    }

    // The trace's events from line `first` on, without their times ("scene MainScreen").
    private static List<String> events(int first) {
        List<String> lines = traceLines();
        List<String> events = new ArrayList<>();
        for (String line : lines.subList(Math.min(first, lines.size()), lines.size()))
            events.add(line.substring(line.indexOf(' ') + 1));
        return events;
    }

    private static boolean systemLoaderSees(String className) {
        try {
            Class.forName(className, false, ClassLoader.getSystemClassLoader());
            return true;
        } catch (ClassNotFoundException e) {
            return false;
        }
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) ++failures;
    }

    private static void checkEqual(Object expected, Object actual, String what) {
        boolean ok = Objects.equals(expected, actual);
        check(ok, ok ? what : what + ": expected " + expected + ", got " + actual);
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
        }
    }
}
