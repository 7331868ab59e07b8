// sigles.js — les abréviations juridiques de la page, expliquées. Dans tout texte hors des champs,
// listes de choix, code, images et zones [data-sans-sigles], chaque abréviation connue est marquée
// (<abbr class="sigle">) : la première visible de chacune est écrite en entier (sauf dans les boutons,
// liens, étiquettes, en-têtes de tableau et badges), les autres s'expliquent au survol, au toucher et
// au focus clavier. Chaque [data-lexique-de="<sélecteur>"] reçoit la légende des abréviations de la
// zone désignée, et se cache quand il n'y en a pas.
// Publie : window.OrdalisSigles { LISTE, sens(sigle), passer() }. Chargé en defer.
// Coupe des nœuds de texte et pose des attributs ; jamais innerHTML. Ses propres changements sont
// retirés de la file de l'observateur (takeRecords) : aucun passage ne se relance lui-même.
(function (global) {
  'use strict';
  const LISTE = [
    ['C. civ.', 'Code civil'],
    ['C. com.', 'Code de commerce'],
    ['C. trav.', 'Code du travail'],
    ['C. pén.', 'Code pénal'],
    ['C. consom.', 'Code de la consommation'],
    ['CPC', 'Code de procédure civile'],
    ['CPP', 'Code de procédure pénale'],
    ['CPCE', 'Code des procédures civiles d’exécution'],
    ['CGI', 'Code général des impôts'],
    ['LPF', 'Livre des procédures fiscales'],
    ['CGCT', 'Code général des collectivités territoriales'],
    ['CJA', 'Code de justice administrative'],
    ['CSS', 'Code de la sécurité sociale'],
    ['CCP', 'Code de la commande publique'],
    ['Cass.', 'Cour de cassation'],
    ['Civ. 1re', 'première chambre civile de la Cour de cassation'],
    ['Civ. 2e', 'deuxième chambre civile de la Cour de cassation'],
    ['Civ. 3e', 'troisième chambre civile de la Cour de cassation'],
    ['Com.', 'chambre commerciale de la Cour de cassation'],
    ['Soc.', 'chambre sociale de la Cour de cassation'],
    ['Crim.', 'chambre criminelle de la Cour de cassation'],
    ['Ass. plén.', 'assemblée plénière de la Cour de cassation'],
    ['Ch. mixte', 'chambre mixte de la Cour de cassation'],
    ['CE', 'Conseil d’État'],
    ['CA', 'cour d’appel'],
    ['CAA', 'cour administrative d’appel'],
    ['TA', 'tribunal administratif'],
    ['TJ', 'tribunal judiciaire'],
    ['TC', 'tribunal de commerce'],
    ['TAE', 'tribunal des activités économiques'],
    ['CPH', 'conseil de prud’hommes'],
    ['JAF', 'juge aux affaires familiales'],
    ['JEX', 'juge de l’exécution'],
    ['JLD', 'juge des libertés et de la détention'],
    ['CEDH', 'Cour (ou Convention) européenne des droits de l’homme'],
    ['CJUE', 'Cour de justice de l’Union européenne'],
    ['TFUE', 'Traité sur le fonctionnement de l’Union européenne'],
    ['DDHC', 'Déclaration des droits de l’homme et du citoyen'],
    ['QPC', 'question prioritaire de constitutionnalité'],
    ['RG', 'numéro de rôle général'],
    ['LRAR', 'lettre recommandée avec avis de réception'],
    ['AR', 'avis de réception'],
    ['RPVA', 'réseau privé virtuel des avocats'],
    ['RCS', 'registre du commerce et des sociétés'],
    ['SAS', 'société par actions simplifiée'],
    ['SARL', 'société à responsabilité limitée'],
    ['CSE', 'comité social et économique'],
    ['PSE', 'plan de sauvegarde de l’emploi'],
    ['DREETS', 'direction régionale de l’économie, de l’emploi, du travail et des solidarités'],
    ['OQTF', 'obligation de quitter le territoire français'],
  ];
  const SENS = new Map(LISTE);
  function sens(sigle) { return SENS.get(sigle) || ''; }

  const echapper = s => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const MOTIF = new RegExp('(?<![\\p{L}\\p{N}])(?:' +
    LISTE.map(([s]) => s).sort((a, b) => b.length - a.length).map(echapper).join('|') +
    ')(?![\\p{L}\\p{N}])', 'gu');

  global.OrdalisSigles = { LISTE, sens, passer: () => {} };
  const doc = global.document;
  if (!doc || typeof global.MutationObserver !== 'function') return;

  const EXCLUS = 'script, style, noscript, template, input, textarea, select, option, datalist, code, pre, kbd, samp, img, svg, canvas, picture, abbr, [contenteditable=""], [contenteditable="true"], [data-sans-sigles], .sigle-plein';
  const SANS_DEVELOPPEMENT = 'button, a, label, th, .badge, [role="button"], [role="tab"], summary';
  const developpes = new Map(); // sigle → élément écrit en entier, tant qu'il est dans la page

  function visible(e) { return !!e && e.getClientRects().length > 0; }

  function peutDevelopper(sigle, parent) {
    if (parent.closest(SANS_DEVELOPPEMENT) || !visible(parent)) return false;
    const deja = developpes.get(sigle);
    return !(deja && deja.isConnected && visible(deja));
  }

  function marquer(texte) {
    const parent = texte.parentElement;
    const valeur = texte.data;
    const morceaux = [];
    const iciDeja = new Set(); // développés dans ce même nœud, pas encore insérés
    let debut = 0;
    MOTIF.lastIndex = 0;
    let m;
    while ((m = MOTIF.exec(valeur))) {
      const sigle = m[0];
      if (m.index > debut) morceaux.push(doc.createTextNode(valeur.slice(debut, m.index)));
      const abbr = doc.createElement('abbr');
      abbr.className = 'sigle';
      abbr.title = SENS.get(sigle);
      abbr.setAttribute('data-sigle', sigle);
      if (!parent.closest('button, a, [role="button"], summary, label')) abbr.tabIndex = 0;
      abbr.textContent = sigle;
      morceaux.push(abbr);
      if (!iciDeja.has(sigle) && peutDevelopper(sigle, parent)) {
        iciDeja.add(sigle);
        const plein = doc.createElement('span');
        plein.className = 'sigle-plein';
        plein.textContent = ' (' + SENS.get(sigle) + ')';
        morceaux.push(plein);
        developpes.set(sigle, plein);
      }
      debut = m.index + sigle.length;
    }
    if (!morceaux.length) return;
    if (debut < valeur.length) morceaux.push(doc.createTextNode(valeur.slice(debut)));
    texte.replaceWith(...morceaux);
  }

  function textesAMarquer() {
    const marcheur = doc.createTreeWalker(doc.body, 4, {
      acceptNode(n) {
        MOTIF.lastIndex = 0;
        if (!MOTIF.test(n.data)) return 3;
        const p = n.parentElement;
        return p && !p.closest(EXCLUS) ? 1 : 3;
      },
    });
    const liste = [];
    while (marcheur.nextNode()) liste.push(marcheur.currentNode);
    return liste;
  }

  function legende(hote) {
    let zone = null;
    try { zone = doc.querySelector(hote.getAttribute('data-lexique-de')); } catch (e) { zone = null; }
    const vus = new Set();
    if (zone) {
      zone.querySelectorAll('abbr.sigle[data-sigle]').forEach(a => {
        if (visible(a)) vus.add(a.getAttribute('data-sigle'));
      });
    }
    const sigles = [...vus].sort((a, b) => a.localeCompare(b, 'fr'));
    const signature = sigles.join('\n');
    hote.setAttribute('data-sans-sigles', '');
    if (hote.getAttribute('data-legende') === signature && hote.childNodes.length === (sigles.length ? 2 : 0)) return;
    hote.setAttribute('data-legende', signature);
    if (!sigles.length) { hote.replaceChildren(); hote.hidden = true; return; }
    const titre = doc.createElement('b');
    titre.textContent = 'Abréviations de cette liste';
    hote.replaceChildren(titre, doc.createTextNode(' : ' + sigles.map(s => s + ' = ' + SENS.get(s)).join(' · ')));
    hote.hidden = false;
  }

  let observateur = null;
  function passer() {
    textesAMarquer().forEach(marquer);
    doc.querySelectorAll('[data-lexique-de]').forEach(legende);
    if (observateur) observateur.takeRecords();
  }
  global.OrdalisSigles.passer = passer;

  // Bulle d'explication au focus clavier et au toucher (le survol a le title).
  let bulle = null;
  function montrer(abbr) {
    if (!bulle) {
      bulle = doc.createElement('div');
      bulle.className = 'sigle-bulle';
      bulle.setAttribute('role', 'tooltip');
      bulle.setAttribute('data-sans-sigles', '');
      bulle.style.cssText = 'position:absolute;z-index:3000;max-width:280px;padding:6px 10px;border-radius:8px;background:#16161C;color:#F7F6F2;font-size:13px;line-height:1.4;box-shadow:0 6px 20px rgba(0,0,0,.25)';
      doc.body.appendChild(bulle);
    }
    bulle.textContent = abbr.getAttribute('data-sigle') + ' : ' + SENS.get(abbr.getAttribute('data-sigle'));
    const r = abbr.getBoundingClientRect();
    bulle.style.left = Math.max(8, r.left + global.scrollX) + 'px';
    bulle.style.top = (r.bottom + global.scrollY + 4) + 'px';
    bulle.hidden = false;
    if (observateur) observateur.takeRecords();
  }
  function cacher() { if (bulle) bulle.hidden = true; if (observateur) observateur.takeRecords(); }

  let minuterie = null;
  function demarrer() {
    observateur = new global.MutationObserver(() => {
      clearTimeout(minuterie);
      minuterie = setTimeout(passer, 50);
    });
    observateur.observe(doc.body, { childList: true, subtree: true, characterData: true });
    passer();
    doc.addEventListener('focusin', ev => { const a = ev.target.closest && ev.target.closest('abbr.sigle'); if (a) montrer(a); });
    doc.addEventListener('focusout', ev => { if (ev.target.closest && ev.target.closest('abbr.sigle')) cacher(); });
    doc.addEventListener('click', ev => {
      const a = ev.target.closest && ev.target.closest('abbr.sigle');
      if (a) montrer(a); else cacher();
    });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
