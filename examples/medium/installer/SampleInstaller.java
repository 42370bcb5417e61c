import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.Writer;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;

/**
 * The Java installer of the sample medium. A real one would install the
 * product; this one tells what setup.exe handed it: every system property
 * set on its command line, and its program arguments.
 *
 * It prints them, and writes them to "installer-report.txt" in the current
 * folder (setup.exe starts it in the medium's folder), because javaw.exe has
 * no console. The report is UTF-8, one item a line, tab-separated, with
 * "%", CR, LF and tab written as %XX:
 *   jvm      name and version of the virtual machine
 *   property NAME VALUE
 *   argument VALUE
 */
public final class SampleInstaller {
    private static final String PRODUCT_PREFIX = "com.orbelta.";

    public static void main(String[] args) throws IOException {
        String jvm = System.getProperty("java.vm.name") + " " + System.getProperty("java.version")
                + " (" + System.getProperty("java.vendor") + ")";
        List<String> names = new ArrayList<>(propertyNames());

        PrintStream out = System.out;
        out.println("Sample installer running on " + jvm);
        try (Writer report = new OutputStreamWriter(
                new FileOutputStream("installer-report.txt"), StandardCharsets.UTF_8)) {
            report.write("jvm\t" + escape(jvm) + "\n");
            for (String name : names) {
                // Not System.getProperty: it refuses the empty name, which
                // "-D=value" gives.
                String value = System.getProperties().getProperty(name, "");
                out.println("  -D" + name + "=" + value);
                report.write("property\t" + escape(name) + "\t" + escape(value) + "\n");
            }
            for (String arg : args) {
                out.println("  argument: " + arg);
                report.write("argument\t" + escape(arg) + "\n");
            }
        }
    }

    /** The names of the properties set on the command line, in order. */
    private static Set<String> propertyNames() {
        Set<String> names = new LinkedHashSet<>();
        try {
            for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
                if (option.startsWith("-D")) {
                    int eq = option.indexOf('=');
                    names.add(eq < 0 ? option.substring(2) : option.substring(2, eq));
                }
            }
        } catch (RuntimeException | LinkageError e) {
            // Without the management module: the names the product knows.
        }
        Set<String> known = new TreeSet<>();
        for (String name : System.getProperties().stringPropertyNames()) {
            if (name.startsWith(PRODUCT_PREFIX) || name.equals("debug")) {
                known.add(name);
            }
        }
        names.addAll(known);
        return names;
    }

    private static String escape(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            if (c == '%' || c == '\r' || c == '\n' || c == '\t') {
                b.append(String.format("%%%02X", (int) c));
            } else {
                b.append(c);
            }
        }
        return b.toString();
    }
}
