package com.brivano.wardlark.test;

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * Starts the JVM host test with the app's classes behind a class loader of their own, as on a
 * phone: the system class loader, which a natively attached thread gets, cannot see them.
 * Usage: Boot APP_CLASS_PATH VARIANT
 */
public final class Boot {
    private Boot() {}

    public static void main(String[] args) throws Throwable {
        if (args.length != 2) {
            System.err.println("usage: Boot APP_CLASS_PATH VARIANT");
            System.exit(2);
        }
        String[] dirs = args[0].split(File.pathSeparator);
        URL[] urls = new URL[dirs.length];
        for (int i = 0; i < dirs.length; ++i) urls[i] = Paths.get(dirs[i]).toUri().toURL();
        URLClassLoader app = new URLClassLoader("app", urls, ClassLoader.getSystemClassLoader());
        Thread.currentThread().setContextClassLoader(app);
        Class<?> test = Class.forName("com.brivano.wardlark.test.JvmHostTest", true, app);
        try {
            test.getMethod("main", String[].class).invoke(null, (Object) Arrays.copyOfRange(args, 1, 2));
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}
