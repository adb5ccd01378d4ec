#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes resources/Mimicore/Locales/en.json, the fake-data generator's "en" locale.

Countries and their codes come from the iso-codes package, US states from its ISO 3166-2 table, time zones
from tzdata's zone1970.tab. Names are common given names and surnames of public frequency tables, the Latin
words a classical vocabulary; companies, products, slogans and apps are this project's own inventions.
Random parts (card numbers, bank codes) use a fixed seed, so the output is the same on every run.

Rules the lookups impose on the data: a template starts with a reference ("#{key}", or "(" and a reference),
no "#" placeholder follows a reference in the same text (put it behind a reference of its own), and a
reference to another namespace names it ("#{Name.last_name}"); a namespace with "_" cannot be named, so the
data it needs is repeated inside the namespace that reads it.
"""
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "resources" / "Mimicore" / "Locales" / "en.json"
rng = random.Random(13)


def words(text):
    """The entries of a "|"- or line-separated list, each once, in order."""
    return list(dict.fromkeys(w.strip() for w in text.replace("\n", "|").split("|") if w.strip()))


# ---- places --------------------------------------------------------------------------------------------
iso = json.load(open("/usr/share/iso-codes/json/iso_3166-1.json"))["3166-1"]
countries = sorted({c.get("common_name", c["name"]) for c in iso})
country_codes = sorted({c["alpha_2"] for c in iso})
subdivisions = json.load(open("/usr/share/iso-codes/json/iso_3166-2.json"))["3166-2"]
states = sorted((s["name"], s["code"][3:]) for s in subdivisions if s["code"].startswith("US-") and s["type"] == "State")
zones = sorted({line.split("\t")[2].strip() for line in open("/usr/share/zoneinfo/zone1970.tab")
                if line.strip() and not line.startswith("#")})

# First three digits of the ZIP codes of each state (USPS ranges).
zip_ranges = {
    "AL": (350, 369), "AK": (995, 999), "AZ": (850, 865), "AR": (716, 729), "CA": (900, 961), "CO": (800, 816),
    "CT": (60, 69), "DE": (197, 199), "FL": (320, 349), "GA": (300, 319), "HI": (967, 968), "ID": (832, 838),
    "IL": (600, 629), "IN": (460, 479), "IA": (500, 528), "KS": (660, 679), "KY": (400, 427), "LA": (700, 714),
    "ME": (39, 49), "MD": (206, 219), "MA": (10, 27), "MI": (480, 499), "MN": (550, 567), "MS": (386, 397),
    "MO": (630, 658), "MT": (590, 599), "NE": (680, 693), "NV": (889, 898), "NH": (30, 38), "NJ": (70, 89),
    "NM": (870, 884), "NY": (100, 149), "NC": (270, 289), "ND": (580, 588), "OH": (430, 459), "OK": (730, 749),
    "OR": (970, 979), "PA": (150, 196), "RI": (28, 29), "SC": (290, 299), "SD": (570, 577), "TN": (370, 385),
    "TX": (750, 799), "UT": (840, 847), "VT": (50, 59), "VA": (220, 246), "WA": (980, 994), "WV": (247, 268),
    "WI": (530, 549), "WY": (820, 831),
}
assert {code for _, code in states} == set(zip_ranges), "state list changed"
postcode_by_state = {code: [f"{p:03d}##" for p in range(lo, hi + 1)] for code, (lo, hi) in zip_ranges.items()}

cities = words("""
Springfield|Riverside|Franklin|Greenville|Bristol|Clinton|Fairview|Salem|Madison|Georgetown|Arlington|Ashland
Burlington|Manchester|Oxford|Jackson|Milton|Newport|Auburn|Dayton|Lexington|Centerville|Mount Vernon|Oakland
Winchester|Hudson|Kingston|Dover|Clayton|Marion|Jamestown|Lebanon|Chester|Plymouth|Columbia|Hamilton|Troy
Portland|Albany|Aurora|Bloomington|Camden|Canton|Carthage|Cleveland|Concord|Danville|Decatur|Florence|Glendale
Hanover|Harrison|Highland|Hillsboro|Jefferson|Lancaster|Lincoln|Mansfield|Marshall|Monroe|Newark|Norwood
Orange|Paris|Princeton|Richmond|Rochester|Shelby|Sheridan|Somerset|Sparta|Stratford|Sumner|Vienna|Warren
Washington|Waverly|Westfield|Wilmington|Woodstock|Yorktown|Anchorage|Austin|Boise|Boulder|Charleston|Cheyenne
Denver|Des Moines|Duluth|Eugene|Fargo|Flagstaff|Fresno|Galveston|Helena|Knoxville|Laramie|Little Rock
Lubbock|Macon|Memphis|Missoula|Mobile|Montgomery|Nashville|Omaha|Peoria|Pueblo|Raleigh|Reno|Roanoke|Sacramento
Savannah|Scranton|Spokane|Syracuse|Tacoma|Tallahassee|Tampa|Toledo|Topeka|Tucson|Tulsa|Wichita|Yakima|Abilene
Akron|Amarillo|Bakersfield|Billings|Birmingham|Bismarck|Bozeman|Casper|Chattanooga|Corvallis|Durham|El Paso
Evansville|Fort Collins|Fort Wayne|Gainesville|Green Bay|Harrisburg|Huntsville|Kalamazoo|Lafayette|Lansing
Lincoln Park|Lynchburg|Medford|Modesto|Muncie|Naperville|New Haven|Norfolk|Ogden|Olympia|Pasadena|Pensacola
Provo|Rapid City|Rockford|Salinas|Santa Fe|Sioux Falls|South Bend|Stockton|Tempe|Tyler|Utica|Waco|Wausau
Youngstown|Bend|Bellingham|Asheville|Athens|Augusta|Baton Rouge|Beaumont|Cedar Rapids|Champaign|Columbus
Davenport|Erie|Flint|Gary|Grand Rapids|Hartford|Independence|Joliet|Killeen|Lakeland|Lowell|Odessa|Ontario
Palmdale|Pomona|Round Rock|Santa Clara|Santa Rosa|Sterling Heights|Sunnyvale|Thornton|Vallejo|Ventura|Visalia
West Valley City|Allentown|Ann Arbor|Berkeley|Cambridge|Carlsbad|Clearwater|Dearborn|Edison|Elgin|Fairfield
Frisco|Gresham|Hampton|Hayward|Irvine|Lakewood|Lewisville|Miami Gardens|Murfreesboro|Norman|Orem|Pearland
Quincy|Renton|Rialto|Richardson|Sandy Springs|Simi Valley|Temecula|Vacaville|Westminster|Woodbridge
""")
city_prefix = words("North|South|East|West|New|Lake|Port|Fort|Mount|Saint")
city_suffix = words("ville|ton|burg|port|field|ford|land|mouth|haven|view|berg|bury|dale|wood|stead|shire")
city_templates = ["#{city_prefix} #{Name.first_name}#{city_suffix}", "#{city_prefix} #{Name.last_name}",
                  "#{Name.last_name}#{city_suffix}", "#{Name.first_name}#{city_suffix}"]
counties = [c + " County" for c in words("""
Washington|Jefferson|Franklin|Jackson|Lincoln|Madison|Montgomery|Clay|Marion|Monroe|Union|Wayne|Warren|Greene
Grant|Clark|Lawrence|Marshall|Hamilton|Polk|Adams|Carroll|Johnson|Lee|Morgan|Douglas|Calhoun|Crawford|Lake
Benton|Fayette|Shelby|Perry|Putnam|Hancock|Scott|Boone|Butler|Clinton|Henry|Logan|Lewis|Orange|Pike|Randolph
Sullivan|Cass|Cherokee|Columbia|Dallas|Decatur|Grundy|Hardin|Harrison|Howard|Knox|Lafayette|Lyon|Mercer
Mitchell|Pulaski|Richland|Russell|Saline|Sumner|Taylor|Wilson|Allen|Anderson|Bell|Brown|Campbell|Carter
Coffee|Cumberland|Dade|Dodge|Floyd|Fulton|Hall|Houston|Jasper|Jones|Kent|Livingston|Macon|Miller|Newton
Ottawa|Owen|Payne|Pierce|Richmond|Sherman|Stark|Stone|Summit|Tipton|Trumbull|Walker|Webster|White|Worth
Albany|Alameda|Barnstable|Berkshire|Bristol|Broward|Bucks|Chester|Cook|Cuyahoga|DuPage|Erie|Essex|Fairfax
Fresno|Hampden|Harris|Hennepin|Hidalgo|Jefferson Davis|Kern|King|Kings|Lancaster|Maricopa|Middlesex
Milwaukee|Monterey|Multnomah|Nassau|Norfolk|Oakland|Orleans|Palm Beach|Pima|Plymouth|Ramsey|Sacramento
Salt Lake|San Diego|Santa Clara|Shelby|Snohomish|Suffolk|Travis|Tulsa|Ventura|Wake|Westchester|Worcester
""")]
street_root = words("""
Main|Oak|Maple|Cedar|Pine|Elm|Park|Lake|Hill|Church|Mill|River|Spring|Sunset|Ridge|Highland|Meadow|Forest
Willow|Walnut|Chestnut|Cherry|Birch|Aspen|Laurel|Magnolia|Dogwood|Sycamore|Hickory|Poplar|Spruce|Juniper
Washington|Lincoln|Jefferson|Madison|Adams|Jackson|Franklin|Monroe|Hamilton|Grant|Union|Liberty|Center|Market
Water|Bridge|Railroad|Depot|School|College|Academy|Orchard|Vineyard|Prairie|Valley|Canyon|Harbor|Bay|Shore
First|Second|Third|Fourth|Fifth|Sixth|Seventh|Eighth|Ninth|Tenth|Eleventh|Twelfth
""")
street_suffix = words("""
Street|Avenue|Road|Boulevard|Lane|Drive|Court|Place|Way|Terrace|Circle|Parkway|Trail|Highway|Square|Loop|Row
Crossing|Pike|Run|Path|Alley|Point|Pass|Hollow|Heights|Ridge|Crescent|Grove|Commons
""")
building_number = [f"{d}{'#' * n}" for d in range(1, 10) for n in range(0, 4)]

# ---- names (common US given names and surnames) -------------------------------------------------------------
first_names = words("""
James|Mary|Robert|Patricia|John|Jennifer|Michael|Linda|David|Elizabeth|William|Barbara|Richard|Susan|Joseph
Jessica|Thomas|Sarah|Christopher|Karen|Charles|Lisa|Daniel|Nancy|Matthew|Betty|Anthony|Sandra|Mark|Margaret
Donald|Ashley|Steven|Kimberly|Andrew|Emily|Paul|Donna|Joshua|Michelle|Kenneth|Carol|Kevin|Amanda|Brian|Melissa
George|Deborah|Timothy|Stephanie|Ronald|Dorothy|Jason|Rebecca|Edward|Sharon|Jeffrey|Laura|Ryan|Cynthia|Jacob
Amy|Gary|Kathleen|Nicholas|Angela|Eric|Shirley|Jonathan|Brenda|Stephen|Emma|Larry|Anna|Justin|Pamela|Scott
Nicole|Brandon|Samantha|Benjamin|Katherine|Samuel|Christine|Gregory|Helen|Alexander|Debra|Patrick|Rachel|Frank
Carolyn|Raymond|Janet|Jack|Maria|Dennis|Catherine|Jerry|Heather|Tyler|Diane|Aaron|Olivia|Jose|Julie|Adam|Joyce
Nathan|Victoria|Henry|Ruth|Zachary|Virginia|Douglas|Lauren|Peter|Kelly|Kyle|Christina|Noah|Joan|Ethan|Evelyn
Jeremy|Judith|Walter|Andrea|Christian|Hannah|Keith|Megan|Roger|Cheryl|Terry|Jacqueline|Austin|Martha|Sean
Madison|Gerald|Teresa|Carl|Gloria|Harold|Sara|Dylan|Janice|Arthur|Ann|Lawrence|Kathryn|Jordan|Abigail|Jesse
Sophia|Bryan|Frances|Billy|Jean|Bruce|Alice|Gabriel|Judy|Joe|Isabella|Logan|Julia|Alan|Grace|Juan|Amber
Albert|Denise|Willie|Danielle|Elijah|Marilyn|Wayne|Beverly|Randy|Charlotte|Vincent|Natalie|Mason|Theresa
Roy|Diana|Ralph|Brittany|Bobby|Doris|Russell|Kayla|Bradley|Alexis|Philip|Lori|Eugene|Marie|Liam|Ava|Lucas
Mia|Oliver|Amelia|Aiden|Harper|Caleb|Ella|Owen|Aria|Luke|Chloe|Isaac|Layla|Hunter|Zoe|Connor|Nora|Carter
Lily|Wyatt|Riley|Jayden|Ellie|Leo|Hazel|Julian|Aurora|Levi|Violet|Lincoln|Stella|Hudson|Lucy|Ezra|Paisley
Miles|Savannah|Colton|Brooklyn|Adrian|Skylar|Cameron|Claire|Nolan|Leah|Asher|Audrey|Jaxon|Bella|Dominic
Autumn|Evan|Naomi|Jaden|Ruby|Xavier|Eva|Carlos|Caroline|Jace|Genesis|Ian|Kennedy|Luis|Sadie|Chase|Maya
Cooper|Allison|Parker|Gabriella|Bentley|Madelyn|Blake|Emilia|Ryder|Quinn|Jeremiah|Piper|Easton|Nevaeh|Ivan
Alyssa|Marcus|Valentina|Miguel|Mila|Angel|Eliana|Diego|Ariana|Max|Clara|Jasper|Vivian|Silas|Lydia|Micah
Sophie|Colin|Josephine|Damian|Iris|Emmett|Alana|Tristan|Ivy|Everett|Jade|Grayson|Margot|Theo|Rosa|Felix
Irene|Elliot|Vera|Rowan|June|Declan|Eleanor|Malcolm|Lucia|Rhys|Daisy|Victor|Tessa|Louis|Molly|Ann|Calvin
""")
last_names = words("""
Smith|Johnson|Williams|Brown|Jones|Garcia|Miller|Davis|Rodriguez|Martinez|Hernandez|Lopez|Gonzalez|Wilson
Anderson|Thomas|Taylor|Moore|Jackson|Martin|Lee|Perez|Thompson|White|Harris|Sanchez|Clark|Ramirez|Lewis
Robinson|Walker|Young|Allen|King|Wright|Scott|Torres|Nguyen|Hill|Flores|Green|Adams|Nelson|Baker|Hall|Rivera
Campbell|Mitchell|Carter|Roberts|Gomez|Phillips|Evans|Turner|Diaz|Parker|Cruz|Edwards|Collins|Reyes|Stewart
Morris|Morales|Murphy|Cook|Rogers|Gutierrez|Ortiz|Morgan|Cooper|Peterson|Bailey|Reed|Kelly|Howard|Ramos|Kim
Cox|Ward|Richardson|Watson|Brooks|Chavez|Wood|James|Bennett|Gray|Mendoza|Ruiz|Hughes|Price|Alvarez|Castillo
Sanders|Patel|Myers|Long|Ross|Foster|Jimenez|Powell|Jenkins|Perry|Russell|Sullivan|Bell|Coleman|Butler
Henderson|Barnes|Gonzales|Fisher|Vasquez|Simmons|Romero|Jordan|Patterson|Alexander|Hamilton|Graham|Reynolds
Griffin|Wallace|Moreno|West|Cole|Hayes|Bryant|Herrera|Gibson|Ellis|Tran|Medina|Aguilar|Stevens|Murray|Ford
Castro|Marshall|Owens|Harrison|Fernandez|McDonald|Woods|Washington|Kennedy|Wells|Vargas|Henry|Chen|Freeman
Webb|Tucker|Guzman|Burns|Crawford|Olson|Simpson|Porter|Hunter|Gordon|Mendez|Silva|Shaw|Snyder|Mason|Dixon
Munoz|Hunt|Hicks|Holmes|Palmer|Wagner|Black|Robertson|Boyd|Rose|Stone|Salazar|Fox|Warren|Mills|Meyer|Rice
Schmidt|Garza|Daniels|Ferguson|Nichols|Stephens|Soto|Weaver|Ryan|Gardner|Payne|Grant|Dunn|Kelley|Spencer
Hawkins|Arnold|Pierce|Vazquez|Hansen|Peters|Santos|Hart|Bradley|Knight|Elliott|Cunningham|Duncan|Armstrong
Hudson|Carroll|Lane|Riley|Andrews|Alvarado|Ray|Delgado|Berry|Perkins|Hoffman|Johnston|Matthews|Pena|Richards
Contreras|Willis|Carpenter|Lawrence|Sandoval|Guerrero|George|Chapman|Rios|Estrada|Ortega|Watkins|Greene
Nunez|Wheeler|Valdez|Harper|Burke|Larson|Santiago|Maldonado|Morrison|Franklin|Carlson|Austin|Dominguez|Carr
Lawson|Jacobs|O'Brien|Lynch|Singh|Vega|Bishop|Montgomery|Oliver|Jensen|Harvey|Williamson|Gilbert|Dean|Sims
Espinoza|Howell|Li|Wong|Reid|Hanson|Le|McCoy|Garrett|Burton|Fuller|Wang|Weber|Welch|Rojas|Lucas|Marquez
Fields|Park|Yang|Little|Banks|Padilla|Day|Walsh|Bowman|Schultz|Luna|Fowler|Mejia|Davidson|Acosta|Brewer|May
Holland|Juarez|Newman|Pearson|Curtis|Cortez|Douglas|Schneider|Joseph|Barrett|Navarro|Figueroa|Keller|Avila
Wade|Molina|Stanley|Hopkins|Campos|Barnett|Bates|Chambers|Caldwell|Beck|Lambert|Miranda|Byrd|Craig|Ayala
Lowe|Frazier|Powers|Neal|Leonard|Gregory|Carrillo|Sutton|Fleming|Rhodes|Shelton|Schwartz|Norris|Jennings
Watts|Duran|Walters|Cohen|McDaniel|Moran|Parks|Steele|Vaughn|Becker|Holt|DeLeon|Barker|Terry|Hale|Leon
O'Connor|O'Neil|McKenzie|Kowalski|Novak|Fitzgerald|Lindqvist|Okafor|Nakamura|Haddad|Fischer|Rossi|Dubois
""")
name_prefix = words("Mr.|Mrs.|Ms.|Miss|Dr.|Mx.|Prof.")
name_suffix = words("Jr.|Sr.|II|III|IV|MD|PhD|DDS|CPA|Esq.")
title_descriptor = words("""
Senior|Junior|Lead|Principal|Staff|Chief|Associate|Assistant|Deputy|Head|Regional|Field|Global|Acting|Interim
Executive|Managing|Supervising|Graduate|Trainee|Area|Corporate|District|National|Group
""")
title_level = words("""
Finance|Payroll|Logistics|Warehouse|Procurement|Compliance|Audit|Tax|Legal|Facilities|Customer Care|Retail
Clinical|Laboratory|Pharmacy|Network|Database|Cloud|Platform|Mobile|Frontend|Backend|Embedded|Hardware|Quality
Safety|Training|Recruiting|Benefits|Editorial|Content|Design|Research|Sales|Partner|Channel|Brand|Events|Fleet
Energy|Grants|Supply Chain|Inventory|Treasury|Risk|Security|Support|Operations|Product|Marketing|Accounts
""")
title_job = words("""
Manager|Engineer|Analyst|Coordinator|Specialist|Officer|Administrator|Consultant|Technician|Director|Supervisor
Planner|Advisor|Architect|Designer|Developer|Scientist|Editor|Clerk|Inspector|Buyer|Accountant|Auditor
Recruiter|Trainer|Writer|Estimator|Dispatcher|Agent|Representative|Strategist|Producer|Controller|Steward
""")

# ---- companies (our own inventions) -----------------------------------------------------------------------------
company_suffix = words("Inc.|LLC|Group|Ltd.|Co.|Corp.|Partners|Holdings|and Sons|Associates|Industries|Labs")
place_word = words("""
Cedar Ridge|Blue Harbor|Iron Gate|Summit Peak|Silver Creek|Northfield|Stonebridge|Red Maple|Granite Bay|Oak Hollow
Clearwater|Bright Meadow|Falcon Point|Pine Valley|Copper Hill|Lakeshore|Westbrook|Eastgate|Riverbend|Highpoint
Sunridge|Fox Run|Harborview|Meadowlark|Twin Oaks|Bluestone|Greystone|Kestrel|Larkspur|Wildrose|Tidewater
Ashford|Briarwood|Crestline|Driftwood|Evergreen|Foxglove|Goldleaf|Hawthorne|Ironwood|Juniper|Keystone|Lighthouse
""")
industry_word = words("""
Logistics|Analytics|Builders|Foods|Outfitters|Systems|Dynamics|Health|Energy|Capital|Media|Robotics|Textiles
Software|Pharmaceuticals|Engineering|Consulting|Freight|Farms|Brewing|Studios|Manufacturing|Networks|Realty
Insurance|Biotech|Electronics|Materials|Furniture|Apparel|Hospitality|Marine|Aerospace|Design|Printing|Supply
""")
company_name = ["#{Name.last_name} #{suffix}", "#{Name.last_name}-#{Name.last_name}",
                "#{Name.last_name}, #{Name.last_name} and #{Name.last_name}", "#{place_word} #{industry_word}",
                "#{place_word} #{industry_word} #{suffix}", "#{Name.last_name} #{industry_word}"]
buzzwords = [
    words("""Adaptive|Agile|Automated|Balanced|Centralized|Cloud-based|Collaborative|Compatible|Configurable
          |Customer-centric|Decentralized|Distributed|Durable|Embedded|End-to-end|Energy-efficient|Extensible
          |Fault-tolerant|Flexible|Focused|Future-ready|Guided|Horizontal|Inclusive|Integrated|Intuitive|Layered
          |Lean|Localized|Managed|Measured|Modular|Multi-channel|Networked|Open|Optimized|Portable|Predictive
          |Proactive|Reliable|Resilient|Responsive|Scalable|Secure|Seamless|Shared|Streamlined|Sustainable
          |Synchronized|Transparent|Unified|Versatile|Virtual"""),
    words("""actionable|analytical|asynchronous|batch|bidirectional|cross-platform|data-driven|dynamic|global
          |granular|hybrid|incremental|interactive|local|logistical|mission-critical|mobile|multi-tenant|offline
          |on-demand|operational|peer-to-peer|real-time|regional|reusable|self-service|serverless|stateless
          |strategic|tactical|tiered|transactional|usage-based|value-added|visual|web-enabled|zero-touch"""),
    words("""approach|architecture|capability|checklist|dashboard|database|framework|gateway|governance|hub
          |infrastructure|initiative|interface|knowledge base|ledger|marketplace|methodology|migration|model
          |network|pipeline|platform|portal|process|program|protocol|roadmap|scheduler|service|solution|standard
          |strategy|system|taskforce|timeline|toolkit|workflow|workspace"""),
]
bs = [
    words("""accelerate|align|automate|benchmark|build|consolidate|coordinate|cultivate|deliver|deploy|design
          |digitize|empower|enable|engage|expand|facilitate|grow|harmonize|implement|improve|integrate|launch
          |leverage|maximize|measure|modernize|monetize|optimize|orchestrate|package|pilot|prioritize|refine
          |reimagine|scale|simplify|standardize|streamline|strengthen|support|transform|unify|upgrade"""),
    words("""agile|best-in-class|cross-functional|customer-facing|data-led|efficient|end-to-end|enterprise
          |flexible|frictionless|high-impact|holistic|innovative|lean|measurable|modular|next-generation|omnichannel
          |proactive|reliable|repeatable|resilient|right-sized|scalable|secure|sustainable|targeted|transparent
          |trusted|user-friendly"""),
    words("""analytics|channels|communities|content|deliverables|experiences|feedback loops|initiatives|insights
          |integrations|journeys|markets|metrics|operations|outcomes|partnerships|pipelines|platforms|portfolios
          |processes|relationships|roadmaps|services|solutions|supply chains|systems|teams|touchpoints|workflows"""),
]

# ---- payment cards ----------------------------------------------------------------------------------------
def luhn_complete(prefix, length):
    digits = [int(c) for c in prefix] + [rng.randrange(10) for _ in range(length - len(prefix) - 1)]
    total = 0
    for i, d in enumerate(reversed(digits)):
        if i % 2 == 0:
            d *= 2
            d -= 9 if d > 9 else 0
        total += d
    return "".join(map(str, digits + [(10 - total % 10) % 10]))


def grouped(number, groups):
    out, i = [], 0
    for g in groups:
        out.append(number[i:i + g])
        i += g
    return "-".join(out)


cards = []
for _ in range(120):
    cards.append(grouped(luhn_complete("4", 16), (4, 4, 4, 4)))
for _ in range(100):
    cards.append(grouped(luhn_complete(str(rng.randint(51, 55)), 16), (4, 4, 4, 4)))
for _ in range(50):
    cards.append(grouped(luhn_complete(rng.choice(["34", "37"]), 15), (4, 6, 5)))
for _ in range(50):
    cards.append(grouped(luhn_complete(rng.choice(["6011", "65"]), 16), (4, 4, 4, 4)))
card_types = words("Visa|Mastercard|American Express|Discover|Diners Club|JCB|UnionPay|Maestro")
month_ends = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
expiry_dates = [f"{y}-{m:02d}-{month_ends[m - 1] + (1 if m == 2 and y % 4 == 0 else 0):02d}"
                for y in range(2026, 2033) for m in range(1, 13)]

# ---- internet and phone ------------------------------------------------------------------------------------
domain_suffix = words("com|com|com|net|org|io|co|biz|info|us|dev|app|tech|online|store")
hashtags = ["#" + h for h in words("""
MondayMotivation|ThrowbackThursday|WeekendVibes|TechTuesday|TravelGoals|Foodie|SmallBusiness|OpenSource
DataScience|RemoteWork|Sustainability|FitnessJourney|BookLovers|PhotoOfTheDay|NatureLovers|CoffeeTime
DevLife|StartupLife|DesignInspiration|HomeCooking|GardenLife|MusicMonday|ScienceSunday|LearnToCode|CityLife
RoadTrip|Hiking|Photography|ArtDaily|ShopLocal|ZeroWaste|MentalHealth|Teamwork|Innovation|CustomerLove
BehindTheScenes|NewRelease|ProductLaunch|BackToSchool|HolidaySeason|SummerTime|WinterIsHere|FallColors
""")]
area_codes = words("""
201|202|203|205|206|207|208|209|210|212|213|214|215|216|217|218|219|224|225|228|229|231|234|239|240|248|251
252|253|254|256|260|262|267|269|270|276|281|301|302|303|304|305|307|308|309|310|312|313|314|315|316|317|318
319|320|321|323|325|330|334|336|337|339|347|351|352|360|361|386|401|402|404|405|406|407|408|409|410|412|413
414|415|417|419|423|424|425|430|432|434|435|440|443|469|478|479|480|484|501|502|503|504|505|507|508|509|510
512|513|515|516|517|518|520|530|540|541|551|559|561|562|563|567|570|571|573|574|580|585|586|601|602|603|605
606|607|608|609|610|612|614|615|616|617|618|619|620|623|626|630|631|636|641|646|650|651|660|661|662|678|682
701|702|703|704|706|707|708|712|713|714|715|716|717|718|719|720|724|727|731|732|734|740|754|757|760|763|765
770|772|773|774|775|781|785|786|801|802|803|804|805|806|808|810|812|813|814|815|816|817|818|828|830|831|832
843|845|847|848|850|856|857|858|859|860|862|863|864|865|870|878|901|903|904|906|907|908|909|910|912|913|914
915|916|917|918|919|920|925|928|931|936|937|940|941|947|949|951|952|954|956|970|971|972|973|978|979|980|985
""")
exchange_codes = [f"{n}{m}{k}" for n in range(2, 10) for m in range(10) for k in range(10)
                  if not (m == 1 and k == 1) and f"{n}{m}{k}" != "555"]
phone_formats = ["(#{area_code}) #{exchange_code}-#{subscriber_number}",
                 "#{area_code}-#{exchange_code}-#{subscriber_number}",
                 "#{area_code}.#{exchange_code}.#{subscriber_number}",
                 "#{area_code}-#{exchange_code}-#{subscriber_number} x#{extension}",
                 "(#{area_code}) #{exchange_code}-#{subscriber_number} ext. #{extension}"]
cell_formats = ["(#{area_code}) #{exchange_code}-#{subscriber_number}",
                "#{area_code}-#{exchange_code}-#{subscriber_number}",
                "#{area_code}.#{exchange_code}.#{subscriber_number}"]

# ---- commerce, apps, banks, genders -----------------------------------------------------------------------
colors = words("""
red|crimson|scarlet|maroon|burgundy|coral|salmon|orange|amber|gold|yellow|lemon|olive|lime|green|emerald|jade
mint|teal|turquoise|cyan|aqua|sky blue|azure|blue|navy|cobalt|indigo|violet|purple|plum|lavender|magenta|fuchsia
pink|rose|peach|tan|beige|khaki|brown|chocolate|bronze|copper|rust|ivory|cream|white|silver|gray|charcoal|black
""")
departments = words("""
Books|Music|Movies|Games|Electronics|Computers|Home|Garden|Tools|Grocery|Health|Beauty|Toys|Kids|Baby|Clothing
Shoes|Jewelry|Sports|Outdoors|Automotive|Industrial|Office|Pets|Crafts|Furniture|Kitchen|Lighting
""")
product_adjective = words("""
Small|Large|Compact|Portable|Ergonomic|Rustic|Sleek|Modern|Classic|Vintage|Handmade|Lightweight|Heavy-Duty
Durable|Foldable|Adjustable|Premium|Everyday|Deluxe|Minimal|Elegant|Practical|Cozy|Rugged|Refined|Smart
""")
product_material = words("""
Steel|Aluminum|Wooden|Bamboo|Oak|Walnut|Cotton|Linen|Wool|Leather|Ceramic|Glass|Marble|Granite|Concrete
Rubber|Plastic|Silicone|Copper|Brass|Titanium|Canvas|Cork|Felt|Stoneware|Porcelain
""")
product_noun = words("""
Chair|Table|Lamp|Desk|Shelf|Bench|Stool|Mug|Bowl|Plate|Vase|Clock|Mirror|Backpack|Wallet|Bag|Jacket|Hat
Gloves|Scarf|Bottle|Kettle|Knife|Pan|Speaker|Keyboard|Mouse|Headphones|Charger|Blanket|Pillow|Rug|Towel
Notebook|Pen|Planter|Candle|Frame|Basket|Tray
""")
app_first = words("""Task|Note|Cloud|Pixel|Budget|Route|Habit|Photo|Recipe|Trail|Beacon|Ledger|Sprout|Quill
                     |Harbor|Orbit|Pulse|Tide|Ember|Echo|Field|Canvas|Anchor|Lumen|Meadow|Rally|Signal|Vault""")
app_second = words("ly|ify|Hub|Box|Flow|Kit|Desk|Nest|Pad|Sync|Wise|Track|Board|Mate|Base|Cast|Post|Works")
app_names = sorted({a + b for a in app_first for b in app_second})
rng.shuffle(app_names)
app_names = sorted(app_names[:150])
app_version = ["#.#.#", "#.#", "#.##.#", "1#.#.#", "#.#.##"]
app_author = ["#{Name.name}", "#{Company.name}"]
bank_first = words("""First|Citizens|Harbor|Granite|Prairie|Summit|Heritage|Pioneer|Liberty|Frontier|Keystone
                      |Lakeside|Riverside|Mountain|Valley|Coastal|Union|Peoples|Farmers|Merchants""")
bank_second = words("""Bank|Savings Bank|Trust|Federal Credit Union|National Bank|Bank and Trust|Community Bank""")
bank_names = sorted({f"{a} {b}" for a in bank_first for b in bank_second})
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
bics = sorted({"".join(rng.choice(letters) for _ in range(4)) + rng.choice(["US", "GB", "DE", "FR", "CA", "NL"])
               + rng.choice(letters) + rng.choice(letters + "0123456789")
               + rng.choice(["", "XXX", "".join(rng.choice(letters + "0123456789") for _ in range(3))])
               for _ in range(120)})
gender_types = words("""Female|Male|Non-binary|Genderqueer|Genderfluid|Agender|Bigender|Two-spirit|Demigirl|Demiboy
                        |Transgender woman|Transgender man|Questioning|Prefer not to say""")

# ---- Latin vocabulary ---------------------------------------------------------------------------------------
latin = words("""
a|ab|ad|amor|animus|annus|aqua|arbor|ars|atque|aurum|autem|bellum|bene|bonus|caelum|canis|caput|carmen|causa
celer|certus|civis|clarus|cor|corpus|cras|cum|cura|de|deus|dies|dignus|domus|donum|dum|durus|ego|enim|eques
et|etiam|ex|facilis|fama|felix|femina|ferrum|fides|filius|finis|flumen|fortis|forum|frater|gaudium|gens|gloria
gratia|habeo|hic|hodie|homo|honor|hora|hostis|iam|ignis|ille|imago|imperium|in|inter|ipse|ira|iter|iustus
labor|laetus|lex|liber|littera|locus|longus|lux|magnus|malus|manus|mare|mater|medius|memoria|mens|meus|miles
mirus|modus|mons|mora|mors|mos|multus|mundus|munus|nam|natura|nauta|ne|nec|nemo|niger|nihil|nisi|nobilis
nomen|non|nos|novus|nox|nunc|numerus|oculus|omnis|opus|ordo|otium|pars|parvus|pater|pax|pecunia|per|periculum
pes|pietas|placidus|plenus|populus|porta|post|primus|pro|puer|pulcher|quam|quia|quod|ratio|regina|res|rex
ripa|rosa|ruber|sacer|saepe|sanctus|sapiens|saxum|scientia|sed|semper|senex|sermo|servus|sidus|signum|silva
sine|socius|sol|solus|somnus|spes|stella|sub|super|tamen|tempus|terra|timor|totus|trans|tu|tum|turba|ubi
ultimus|umbra|unda|urbs|usus|ut|uxor|validus|vanus|vates|velox|ventus|verbum|verus|via|vicus|victoria|video
vir|virtus|vita|vivus|vox|vulnus
""")

faker = {
    "address": {
        "city_prefix": city_prefix, "city_suffix": city_suffix,
        "city": cities + city_templates * 8,
        "street_root": street_root, "street_suffix": street_suffix,
        "street_name": ["#{street_root} #{street_suffix}"] * 3 + ["#{Name.last_name} #{street_suffix}",
                                                               "#{Name.first_name} #{street_suffix}"],
        "street_address": ["#{building_number} #{street_name}"],
        "secondary_address": ["Apt. ###", "Suite ###", "Unit ##", "Floor ##", "Room ###"],
        "building_number": building_number,
        "postcode": ["#####", "#####", "#####-####"],
        "postcode_by_state": postcode_by_state,
        "time_zone": zones,
        "state": [name for name, _ in states], "state_abbr": [code for _, code in states],
        "county": counties,
        "country": countries, "country_code": country_codes,
    },
    "name": {
        "first_name": first_names, "last_name": last_names, "prefix": name_prefix, "suffix": name_suffix,
        "name": ["#{first_name} #{last_name}"] * 8 + ["#{prefix} #{first_name} #{last_name}",
                                                      "#{first_name} #{last_name} #{suffix}"],
        "title": {"descriptor": title_descriptor, "level": title_level, "job": title_job},
    },
    "company": {
        "name": company_name, "suffix": company_suffix, "place_word": place_word, "industry_word": industry_word,
        "buzzwords": buzzwords, "bs": bs,
    },
    "business": {
        "credit_card_numbers": cards, "credit_card_types": card_types, "credit_card_expiry_dates": expiry_dates,
    },
    "internet": {"domain_suffix": domain_suffix, "hashtag": hashtags},
    "phone_number": {
        "formats": phone_formats, "area_code": area_codes, "exchange_code": exchange_codes,
        "subscriber_number": ["####"], "extension": ["###", "####", "##"],
    },
    "cell_phone": {
        "formats": cell_formats, "area_code": area_codes, "exchange_code": exchange_codes,
        "subscriber_number": ["####"],
    },
    "commerce": {
        "color": colors, "department": departments,
        "product_name": {"adjective": product_adjective, "material": product_material, "product": product_noun},
    },
    "app": {"name": app_names, "version": app_version, "author": app_author},
    "gender": {"type": gender_types, "binary_type": ["Female", "Male"]},
    "bank": {
        "name": bank_names, "swiftBic": bics,
        "ibanDetails": {"bankCountryCode": "GB", "ibanLetterCode": "????", "ibanDigits": "##############"},
    },
    "lorem": {"words": latin},
    "separator": " & ",
}

OUT.parent.mkdir(parents=True, exist_ok=True)
with open(OUT, "w", encoding="utf-8") as f:
    json.dump({"en": {"faker": faker}}, f, ensure_ascii=False, indent=1, sort_keys=True)
    f.write("\n")


def count(node):
    if isinstance(node, dict):
        return sum(count(v) for v in node.values())
    if isinstance(node, list):
        return sum(count(v) for v in node) if node and isinstance(node[0], list) else len(node)
    return 1


print(f"wrote {OUT.relative_to(ROOT)}: {count(faker)} entries", file=sys.stderr)
